#pragma once
#include <cstddef>

namespace ui {

// The value `cache` keeps for `key`, made by `make` at the first ask. These
// caches are the GUI thread's, each dropped whole once it holds `limit`.
template <class Cache, class Make>
const typename Cache::mapped_type& keptOrMade(Cache& cache, const typename Cache::key_type& key, std::size_t limit,
                                              Make make)
{
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= limit)
            cache.clear();
        it = cache.emplace(key, make()).first;
    }
    return it->second;
}

} // namespace ui
