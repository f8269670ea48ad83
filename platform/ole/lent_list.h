#pragma once
// A list lent to one call for its values and taken back emptied when the
// call ends, kept for the thread's next call: calls then allocate nothing
// for their lists. A call made inside another is lent a list of its own. A
// callee that keeps a copy of the list keeps it: the list comes back
// without its room.

#include <QList>

#include <cstddef>
#include <vector>

namespace scribane::ole {

template <typename T>
class LentList {
public:
    LentList()
    {
        std::vector<QList<T>>& kept = keptLists();
        if (!kept.empty()) {
            FList = std::move(kept.back());
            kept.pop_back();
        }
    }
    ~LentList()
    {
        if (FList.isDetached())
            FList.clear();
        else
            FList = QList<T>();
        std::vector<QList<T>>& kept = keptLists();
        if (kept.size() < MaxKept)
            kept.push_back(std::move(FList));
    }
    LentList(const LentList&) = delete;
    LentList& operator=(const LentList&) = delete;

    QList<T>& list() { return FList; }

private:
    static constexpr std::size_t MaxKept = 16;
    // Room for every list kept is made at once: giving one back never allocates.
    static std::vector<QList<T>>& keptLists()
    {
        thread_local std::vector<QList<T>> lists = [] {
            std::vector<QList<T>> made;
            made.reserve(MaxKept);
            return made;
        }();
        return lists;
    }
    QList<T> FList;
};

} // namespace scribane::ole
