#pragma once
// Menu items, accelerators and toolbar buttons name an operation; a window
// answers whether it has one of that name and runs it. The shell routes a
// command to the active tabbed window first and falls back to itself.
#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>

class OperationTarget {
public:
    using Handler = std::function<void(const QVariantList&)>;

    virtual ~OperationTarget() = default;
    virtual bool hasOperation(const QString& name) const { return m_operations.contains(name); }
    // Runs the operation when this window has it; answers whether it ran.
    virtual bool runOperation(const QString& name, const QVariantList& args = {})
    {
        auto it = m_operations.constFind(name);
        if (it == m_operations.cend())
            return false;
        Handler h = it.value(); // the handler may replace the table
        h(args);
        return true;
    }

protected:
    void addOperation(const QString& name, Handler handler) { m_operations.insert(name, std::move(handler)); }
    void addOperation(const QString& name, std::function<void()> handler)
    {
        m_operations.insert(name, [h = std::move(handler)](const QVariantList&) { h(); });
    }

private:
    QHash<QString, Handler> m_operations;
};
