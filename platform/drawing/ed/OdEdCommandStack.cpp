/*
 * Keeps the process's single registry of commands, looked up by case-folded name within groups.
 * Groups sit in a vector guarded by one mutex, with the newest group first, so a name found in two
 * groups resolves to the newer group when no group is asked for. Names are read and folded outside
 * the lock, and removed commands are released after it, so a command's own code may call back into
 * the stack. executeCommand runs the command with no lock held.
 */
#include "OdEdCommandStack.h"

#include <QString>

#include <algorithm>
#include <mutex>

namespace {

// Case folding makes "line" and "LINE" one key in every lookup and duplicate check.
QString foldedName(const OdString& name)
{
    return name.toQString().toCaseFolded();
}

class CommandStack : public OdEdCommandStack
{
public:
    void addCommand(OdEdCommand* command) override
    {
        if (!command)
            throw OdError(OdString(OD_T("A null command cannot be added")), eInvalidInput);
        // The names are read once, outside the lock: they are the command's own code.
        Entry entry{OdEdCommandPtr(command), foldedName(command->globalName()), foldedName(command->localName())};
        const OdString groupName = command->groupName();
        if (groupName.isEmpty() || entry.global.isEmpty())
            throw OdError(OdString(OD_T("A command needs a group and a global name")), eInvalidInput);

        const std::lock_guard<std::mutex> lock(m_mutex);
        const QString groupKey = foldedName(groupName);
        auto group = findGroup(groupKey);
        // A group not seen before goes in front, which puts its commands ahead of all older groups
        // in lookups.
        if (group == m_groups.end()) {
            m_groups.insert(m_groups.begin(), Group{groupKey, {}});
            group = m_groups.begin();
        }
        // Within one group, the same object, global name or local name may not appear twice; the
        // same names in different groups are allowed.
        for (const Entry& existing : group->entries) {
            if (existing.command.get() == command || existing.global == entry.global || existing.local == entry.local)
                throw OdError(OdString::formatted(OD_T("The group %ls already holds a command %ls"),
                                                  groupName.toStdWString().c_str(),
                                                  command->globalName().toStdWString().c_str()),
                              eDuplicateKey);
        }
        group->entries.push_back(std::move(entry));
    }

    OdEdCommandPtr lookupCmd(const OdString& name, int flags, const OdString& groupName) const override
    {
        const QString key = foldedName(name);
        const QString groupKey = foldedName(groupName);
        // An empty name finds nothing; an empty group name searches all groups.
        if (key.isEmpty())
            return OdEdCommandPtr();
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Group& group : m_groups) {
            if (!groupKey.isEmpty() && group.key != groupKey)
                continue;
            for (const Entry& entry : group.entries) {
                // flags chooses which names count: kGlobal, kLocal or both, and with neither
                // nothing matches. The first match wins, in group order and then in order of
                // adding.
                if (((flags & kGlobal) && entry.global == key) || ((flags & kLocal) && entry.local == key))
                    return entry.command;
            }
        }
        return OdEdCommandPtr();
    }

    void executeCommand(const OdString& name, OdEdCommandContext* context, int flags) override
    {
        // The reference keeps the command alive should it remove itself while it runs.
        const OdEdCommandPtr command = lookupCmd(name, flags, OdString());
        if (command.isNull())
            throw OdError(OdString(OD_T("Unknown command \"")) + name + OdString(OD_T("\"")), eKeyNotFound);
        command->execute(context);
    }

    bool removeCmd(const OdString& groupName, const OdString& globalName) override
    {
        const QString groupKey = foldedName(groupName);
        const QString key = foldedName(globalName);
        // The local name plays no part, and the group must match exactly after folding.
        return removeWhere([&](const Group& group, const Entry& entry) {
            return group.key == groupKey && entry.global == key;
        });
    }

    bool removeCmd(OdEdCommand* command) override
    {
        // Matches by object identity in any group.
        return removeWhere([command](const Group&, const Entry& entry) { return entry.command.get() == command; });
    }

    bool removeGroup(const OdString& groupName) override
    {
        const QString groupKey = foldedName(groupName);
        return removeWhere([&](const Group& group, const Entry&) { return group.key == groupKey; });
    }

    std::vector<OdEdCommandPtr> commands() const override
    {
        // A copy taken under the lock, newest group first.
        std::vector<OdEdCommandPtr> all;
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Group& group : m_groups)
            for (const Entry& entry : group.entries)
                all.push_back(entry.command);
        return all;
    }

private:
    struct Entry
    {
        OdEdCommandPtr command;
        QString global;
        QString local;
    };
    struct Group
    {
        QString key;
        std::vector<Entry> entries;
    };

    std::vector<Group>::iterator findGroup(const QString& key)
    {
        return std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.key == key; });
    }

    template <class Predicate> bool removeWhere(Predicate matches)
    {
        // Released after the lock: a command's destructor may call back in.
        std::vector<OdEdCommandPtr> removed;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (Group& group : m_groups) {
                // stable_partition keeps the surviving entries in their order of adding and moves
                // the matching ones behind them.
                auto kept = std::stable_partition(group.entries.begin(), group.entries.end(),
                                                  [&](const Entry& e) { return !matches(group, e); });
                for (auto it = kept; it != group.entries.end(); ++it)
                    removed.push_back(std::move(it->command));
                group.entries.erase(kept, group.entries.end());
            }
            // Groups left empty are dropped, so a later addCommand for that group name puts it in
            // front again.
            m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                          [](const Group& g) { return g.entries.empty(); }),
                           m_groups.end());
        }
        // True when at least one command was removed.
        return !removed.empty();
    }

    mutable std::mutex m_mutex;
    std::vector<Group> m_groups; // newest group first
};

} // namespace

OdEdCommandStackPtr odedRegCmds()
{
    // Constructed on the first call; every call returns the same stack.
    static OdStaticRxObject<CommandStack> stack;
    return OdEdCommandStackPtr(&stack);
}
