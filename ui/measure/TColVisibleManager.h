#pragma once

#include <memory>
#include <vector>

class TndGridColumn;

// The visibility of one adapter column as the user wants it: the user flag
// (the column's designed visibility at first), its caption span and the
// column itself.
class TColVisible
{
public:
    explicit TColVisible(TndGridColumn* column);
    virtual ~TColVisible() = default;
    TColVisible(const TColVisible&) = delete;
    TColVisible& operator=(const TColVisible&) = delete;

    TndGridColumn* Column() const { return m_column; }
    bool UserVisible() const { return m_userVisible; }
    void SetUserVisible(bool visible) { m_userVisible = visible; }
    // The caption's span read as a number (1 when it is none).
    int Span() const { return m_span; }
    // The column's visibility := the user flag.
    virtual void Apply();

private:
    TndGridColumn* m_column;
    bool m_userVisible;
    int m_span;
};

// The visibility records of a list of columns, in column order.
class TColVisibleManager
{
public:
    TColVisibleManager() = default;
    virtual ~TColVisibleManager() = default;
    TColVisibleManager(const TColVisibleManager&) = delete;
    TColVisibleManager& operator=(const TColVisibleManager&) = delete;

    int Count() const { return int(m_items.size()); }
    TColVisible* Item(int index) const { return m_items[size_t(index)].get(); }
    // The user flag of the columns first..last: each column whose caption
    // starts a caption group takes the flag with the rest of its group.
    void SetUserVisible(bool visible, int first, int last);
    virtual void Apply();

protected:
    // Makes one record per column; called by the derived managers.
    void build(const std::vector<TndGridColumn*>& columns);
    virtual std::unique_ptr<TColVisible> CreateColVisible(TndGridColumn* column);

private:
    std::vector<std::unique_ptr<TColVisible>> m_items;
};
