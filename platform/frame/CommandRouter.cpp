/*
 * Routes integer command ids through a chain of targets, and keeps actions' enabled, checked,
 * radio and text states in step with that chain. Actions made by createAction carry their id in a
 * dynamic property and are held through QPointers. updateAll walks those actions; it runs from the
 * dispatcher's aboutToBlock signal while idle update is on. updateAction collects state in a
 * CommandUpdate that the targets fill, then applies it to the action.
 */
#include "CommandRouter.h"

#include "CommandTarget.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QThread>
#include <QTimer>

namespace Frame {

namespace {

// Dynamic property names. An action without the id property reads as id 0, and updateAction skips
// it.
const char* const commandIdProperty = "frameCommandId";
const char* const radioProperty = "frameRadio";

} // namespace

CommandRouter::CommandRouter(ChainProvider chain, QObject* parent) : QObject(parent), m_chain(std::move(chain))
{
    // m_idleUpdate starts false, so this call really connects; if it started true, the call would
    // return early.
    setIdleUpdate(true);
}

CommandRouter::~CommandRouter() = default;

QList<CommandTarget*> CommandRouter::chain(CommandTarget* first) const
{
    // first goes in front and the provider's targets follow, with nulls and repeats dropped. A
    // target that is both first and in the chain is asked once.
    QList<CommandTarget*> targets;
    if (first)
        targets.append(first);
    if (m_chain) {
        for (CommandTarget* target : m_chain()) {
            if (target && !targets.contains(target))
                targets.append(target);
        }
    }
    return targets;
}

bool CommandRouter::route(int id, CommandTarget* first)
{
    for (CommandTarget* target : chain(first)) {
        if (target->handleCommand(id))
            return true;
    }
    return false;
}

void CommandRouter::post(int id)
{
    // A zero-delay single shot with the router as context: it runs on a later pass of the event
    // loop, never if the router is destroyed first, and routes without a first target.
    QTimer::singleShot(0, this, [this, id] { route(id); });
}

QAction* CommandRouter::createAction(int id, const QString& text, QObject* parent, CommandTarget* first)
{
    auto* action = new QAction(text, parent);
    action->setProperty(commandIdProperty, id);
    connect(action, &QAction::triggered, this, [this, id, first] { route(id, first); });
    // Only a QPointer is kept, so actions deleted by their parent drop out of updateAll.
    m_actions.append(action);
    return action;
}

int CommandRouter::commandId(const QAction* action)
{
    bool ok = false;
    // A missing or non-integer property gives 0, which callers treat as no command.
    const int id = action ? action->property(commandIdProperty).toInt(&ok) : 0;
    return ok ? id : 0;
}

void CommandRouter::updateAction(QAction* action, CommandTarget* first)
{
    const int id = commandId(action);
    if (!action || id == 0)
        return;
    // Starts from the action's current state, so targets change only what they set.
    CommandUpdate update(id, action->isEnabled(), action->isChecked(), action->property(radioProperty).toBool());
    const QList<CommandTarget*> targets = chain(first);
    for (CommandTarget* target : targets) {
        if (target->handleUpdate(update))
            break;
    }
    if (!update.enableChanged()) {
        // A command nobody handles cannot be chosen.
        bool handled = false;
        // Once any target has a handler, || skips asking the rest.
        for (CommandTarget* target : targets)
            handled = handled || target->hasCommandHandler(id);
        update.enable(handled);
    }
    action->setEnabled(update.isEnabled());
    if (update.isRadio() && !action->actionGroup()) {
        // An exclusive group gives the item its radio mark; each action keeps its own.
        auto* group = new QActionGroup(action);
        // ExclusiveOptional lets the lone action be unchecked again, which a plain Exclusive group
        // would not allow. The group is parented to the action and goes with it.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(action);
        // Later updates then start out as radio, so the mark stays.
        action->setProperty(radioProperty, true);
    }
    // Once checkable, an action stays checkable, and its checked state follows each update.
    if (update.isChecked() || update.isRadio() || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(update.isChecked());
    }
    if (update.hasText())
        action->setText(update.text());
}

void CommandRouter::updateAll()
{
    // A reentrancy guard: a target that runs a nested event loop would otherwise start a second
    // pass from aboutToBlock.
    if (m_updating)
        return;
    m_updating = true;
    // Walks backward so removeAt does not shift entries still to be checked.
    for (int i = m_actions.size() - 1; i >= 0; --i) {
        if (m_actions.at(i).isNull())
            m_actions.removeAt(i);
    }
    // Walks a copy, so actions created during the pass do not change the list being walked.
    const QList<QPointer<QAction>> actions = m_actions;
    for (const QPointer<QAction>& action : actions) {
        if (action)
            updateAction(action.data());
    }
    m_updating = false;
    // Emitted after the flag is cleared, so slots may call updateAll again.
    emit commandUiUpdated();
}

void CommandRouter::watchMenu(QMenu* menu, CommandTarget* first)
{
    // The connection ends when either the menu or the router is destroyed, as Qt drops connections
    // whose sender or context object is gone.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, first] {
        for (QAction* action : menu->actions())
            updateAction(action, first);
    });
}

void CommandRouter::setIdleUpdate(bool on)
{
    if (on == m_idleUpdate)
        return;
    m_idleUpdate = on;
    // The dispatcher of the router's own thread. If there is none, the flag is still recorded but
    // no connection is made.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    if (on)
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CommandRouter::onAboutToBlock);
    else
        disconnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CommandRouter::onAboutToBlock);
}

void CommandRouter::onAboutToBlock()
{
    updateAll();
}

} // namespace Frame
