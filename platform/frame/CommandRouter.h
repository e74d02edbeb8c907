#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

namespace Frame {

class CommandTarget;
class CommandUpdate;

// Carries command ids from controls to the targets that handle them. A command goes to
// the targets of the chain in turn (the active view, its document, its child frame, the
// main frame, the application) and stops at the first that handles it. The controls'
// states are asked of the same chain: when menus show and each time the event loop has
// run out of events, as an idle update.
class CommandRouter : public QObject
{
    Q_OBJECT
public:
    using ChainProvider = std::function<QList<CommandTarget*>()>;

    explicit CommandRouter(ChainProvider chain, QObject* parent = nullptr);
    ~CommandRouter() override;

    // The chain, with `first` (when given) in front of it.
    QList<CommandTarget*> chain(CommandTarget* first = nullptr) const;

    // Runs the first handler of `id` along the chain; false when nobody handles it.
    bool route(int id, CommandTarget* first = nullptr);
    // Routes `id` once control is back in the event loop.
    void post(int id);

    // An action that carries `id`: triggering it routes the id (to `first`, then the chain).
    // The router keeps its state up to date.
    QAction* createAction(int id, const QString& text, QObject* parent, CommandTarget* first = nullptr);
    static int commandId(const QAction* action);

    // Asks the chain for the state of one action and applies it.
    void updateAction(QAction* action, CommandTarget* first = nullptr);
    // Every action the router made; emits commandUiUpdated() afterwards.
    void updateAll();
    // Updates the actions of `menu` each time it is about to show.
    void watchMenu(QMenu* menu, CommandTarget* first = nullptr);

    // The idle update after each batch of events; on by default.
    void setIdleUpdate(bool on);

signals:
    void commandUiUpdated();

private:
    void onAboutToBlock();

    ChainProvider m_chain;
    QList<QPointer<QAction>> m_actions;
    bool m_updating = false;
    bool m_idleUpdate = false;
};

} // namespace Frame
