// Access keys: within the menu bar and within each menu, no two items share a letter, so that
// Alt and a letter always pick the item it names. Walks every menu, later additions included.
#include "ui/main_window.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/box_recorder.h"

namespace {

// The letter after a lone "&" ("&&" is a literal ampersand), lower-cased; empty when none.
QString AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// Every repeated key of the items in `actions`, and of the submenus below them; `where` names
// the menu for the message.
void CollectRepeats(const QList<QAction*>& actions, const QString& where, QStringList& repeats) {
    QMap<QString, QStringList> captionsByKey;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        if (const QString key = AccessKey(action->text()); !key.isEmpty()) {
            captionsByKey[key] << action->text();
        }
        if (QMenu* submenu = action->menu()) {
            CollectRepeats(submenu->actions(), where + " > " + action->text(), repeats);
        }
    }
    for (auto it = captionsByKey.cbegin(); it != captionsByKey.cend(); ++it) {
        if (it->size() > 1) {
            repeats << QString("%1: '%2' in %3").arg(where, it.key(), it->join(", "));
        }
    }
}

TEST(MenuAccessKeys, AreUniqueWithinEachMenu) {
    tintorel_test::TBoxRecorder recorder;
    TForm1 form;
    QStringList repeats;
    CollectRepeats(form.menuBar()->actions(), "menu bar", repeats);
    EXPECT_TRUE(repeats.isEmpty()) << repeats.join("\n").toStdString();
}

}  // namespace
