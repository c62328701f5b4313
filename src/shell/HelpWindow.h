#pragma once

#include "shell/Forms.h"
#include "shell/HelpFile.h"

#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace tintwork {

// The help topics of the help file: a list of topics and the chosen one's text.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(Forms& forms);
    // Reads the help file: a message for the player when it cannot, else empty text.
    QString load(const QString& path);

    // The topic shown, by its place in the list.
    void showTopic(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Forms& forms_;
    HelpFile file_;
    QListWidget* topics_ = nullptr;
    QTextBrowser* text_ = nullptr;
};

} // namespace tintwork
