#pragma once
// One member of every element of a list, in order: the keys of rows, the
// captions of columns, the texts of entries, for one expectation on them all.
#include <QList>

#include <functional>
#include <iterator>
#include <type_traits>

template <class Container, class Member>
auto eachOf(const Container& items, Member member)
{
    using Value = std::decay_t<std::invoke_result_t<Member, decltype(*std::begin(items))>>;
    QList<Value> out;
    for (const auto& item : items)
        out << std::invoke(member, item);
    return out;
}
