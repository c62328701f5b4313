/*
 * A help window with the topic titles on the left and the chosen topic's text on the right. load
 * reads the file through HelpFile and fills the list; selecting a row calls showTopic through the
 * connection made in the constructor, and showTopic renders that topic as HTML. Closing the
 * window, either directly or with Escape, hands it back to Forms to unload.
 */
#include "shell/HelpWindow.h"

#include "app/WindowPlacement.h"
#include "shell/Artwork.h"
#include "shell/MDIForm1.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tintwork {

namespace {

// "Enter: acts on ..." shows the name of the key or command in bold.
QString itemHtml(const QString& text) {
    constexpr int kLongestName = 40;
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    // No colon (-1), one at the start, or one past 40 characters leaves the item plain; "Enter:
    // acts on" has its colon at 5 and so gets "Enter" in bold.
    if (colon <= 0 || colon > kLongestName)
        return text.toHtmlEscaped();
    return QStringLiteral("<b>%1</b>%2")
        .arg(text.left(colon).toHtmlEscaped(), text.mid(colon).toHtmlEscaped());
}

QString topicHtml(const HelpTopic& topic) {
    QString html = QStringLiteral("<h2>%1</h2>").arg(topic.title.toHtmlEscaped());
    bool inList = false;
    for (const HelpBlock& block : topic.blocks) {
        const bool item = block.kind == HelpBlock::Kind::ListItem;
        // A list is opened when an item follows a paragraph, and closed when a paragraph follows
        // an item.
        if (item != inList)
            html += item ? QStringLiteral("<ul>") : QStringLiteral("</ul>");
        inList = item;
        html += item ? QStringLiteral("<li>%1</li>").arg(itemHtml(block.text))
                     : QStringLiteral("<p>%1</p>").arg(block.text.toHtmlEscaped());
    }
    // A topic that ends with an item still needs its list closed.
    if (inList)
        html += QStringLiteral("</ul>");
    return html;
}

} // namespace

HelpWindow::HelpWindow(Forms& forms)
    : QWidget(forms.mainWindowIfLoaded(), Qt::Window), forms_(forms) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tintwork Help Topics"));
    setWindowIcon(programIcon());

    topics_ = new QListWidget;
    topics_->setObjectName(QStringLiteral("topics"));
    text_ = new QTextBrowser;
    text_->setObjectName(QStringLiteral("text"));
    // Clicked links are not followed, so the topic text is never replaced by a link target.
    text_->setOpenLinks(false);

    auto* splitter = new QSplitter;
    splitter->addWidget(topics_);
    splitter->addWidget(text_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 440});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(680, 460);
    // Over the game rather than wherever the window system starts new windows.
    centreOnOwner(*this);

    connect(topics_, &QListWidget::currentRowChanged, this, &HelpWindow::showTopic);
}

QString HelpWindow::load(const QString& path) {
    if (QString problem = file_.read(path); !problem.isEmpty())
        return problem;
    topics_->clear();
    for (const HelpTopic& topic : file_.topics())
        topics_->addItem(topic.title);
    // The list has just been cleared, so selecting row 0 changes the row and shows the first topic
    // through showTopic.
    topics_->setCurrentRow(0);
    topics_->setFocus();
    return QString();
}

void HelpWindow::showTopic(int index) {
    // The list reports -1 when it has no current row; that row and any row beyond the topics are
    // ignored.
    if (index < 0 || index >= file_.topics().size())
        return;
    if (topics_->currentRow() != index)
        topics_->setCurrentRow(index);
    text_->setHtml(topicHtml(file_.topics().at(index)));
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Only the window that Forms still holds is unloaded, which hides it and deletes it later.
    if (forms_.help() == this)
        forms_.unloadHelp();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

} // namespace tintwork
