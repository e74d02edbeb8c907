/*
 * Keeps this target's command and update handlers, each stored as an inclusive id range with its
 * handler. A routed id runs the first entry whose range holds it. A single-id registration is
 * stored as a one-id range, so lookup treats single ids and ranges alike.
 */
#include "CommandTarget.h"

namespace Frame {

void CommandTarget::onCommand(int id, Handler handler)
{
    // The plain handler is wrapped to ignore its id, so it fits the range table.
    m_commands.push_back({id, id, [handler = std::move(handler)](int) { handler(); }});
}

void CommandTarget::onCommandRange(int first, int last, RangeHandler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CommandTarget::onUpdate(int id, UpdateHandler handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CommandTarget::onUpdateRange(int first, int last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

bool CommandTarget::handleCommand(int id)
{
    // Entries are searched in the order they were added, so where ranges overlap the earlier one
    // wins. A range 10..20 added before a single 15 takes id 15, and registering an id again never
    // replaces its first handler.
    for (const CommandEntry& entry : m_commands) {
        if (id >= entry.first && id <= entry.last) {
            // A copy: the handler may register or drop handlers of this target.
            const RangeHandler handler = entry.handler;
            handler(id);
            return true;
        }
    }
    return false;
}

bool CommandTarget::handleUpdate(CommandUpdate& update)
{
    for (const UpdateEntry& entry : m_updates) {
        if (update.id() >= entry.first && update.id() <= entry.last) {
            // The update handler is copied before it runs, for the same reason as in
            // handleCommand.
            const UpdateHandler handler = entry.handler;
            handler(update);
            return true;
        }
    }
    return false;
}

bool CommandTarget::hasCommandHandler(int id) const
{
    for (const CommandEntry& entry : m_commands) {
        if (id >= entry.first && id <= entry.last)
            return true;
    }
    return false;
}

} // namespace Frame
