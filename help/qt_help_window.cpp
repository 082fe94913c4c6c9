/*
 * Shows a compiled help file with a contents tree beside a text browser. OpenFile loads the file
 * through TChmFile and lends the browser a raw pointer, from which it reads pages, pictures and
 * style sheets on demand; the window keeps ownership. A tree click or ShowContext picks a topic
 * path. The browser's source change then selects the matching tree entry and sets the window
 * title.
 */
#include "help/qt_help_window.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "ui/widget_tags.h"

namespace klv {

namespace {

constexpr int kTopicRole = Qt::UserRole;

// Compared in lower case, so "HTTPS" counts too; any other scheme, including the empty one of
// in-file paths, stays in the browser.
bool IsOutsideLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

TChmBrowser::TChmBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (IsOutsideLink(url))
            QDesktopServices::openUrl(url);
        else
            setSource(url);
    });
}

QVariant TChmBrowser::loadResource(int type, const QUrl& name) {
    if (!m_file)
        return {};
    // Paths inside the file: relative links are resolved against the topic
    // shown, so the path of the URL is the object's path.
    const auto bytes = m_file->Read(ChmObjectPath(name.path().toStdString()));
    if (!bytes)
        return {};
    // HTML and style sheets go back as UTF-8 text, pictures and anything else as raw bytes.
    const QByteArray content(bytes->data(), static_cast<qsizetype>(bytes->size()));
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(content);
    return content;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    m_btnContents = Tagged(new QToolButton, "btnHelpContents", "Inhalt");
    m_btnContents->setCheckable(true);
    m_btnContents->setChecked(true);
    m_btnBack = Tagged(new QToolButton, "btnHelpBack", "Zurueck");
    m_btnForward = Tagged(new QToolButton, "btnHelpForward", "Vor");
    for (QToolButton* b : {m_btnContents, m_btnBack, m_btnForward}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    m_splitter = new QSplitter(this);
    m_contents = Named(new QTreeWidget, "tvHelpContents");
    m_contents->setHeaderHidden(true);
    m_browser = Named(new TChmBrowser, "wbHelp");
    m_splitter->addWidget(m_contents);
    m_splitter->addWidget(m_browser);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({230, 590});
    layout->addWidget(m_splitter, 1);

    m_btnBack->setEnabled(false);
    m_btnForward->setEnabled(false);
    connect(m_btnBack, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_btnForward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_btnBack, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_btnForward, &QToolButton::setEnabled);
    connect(m_btnContents, &QToolButton::toggled, m_contents, &QWidget::setVisible);
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString topic = item->data(0, kTopicRole).toString();
        if (!topic.isEmpty())
            ShowTopic(topic.toStdString());
    });
    // The signal comes before source() gives the new topic.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // The tree holds paths normalised the same way, so this finds the entry; a page without a
        // title leaves just the file's title.
        SelectInContents(QString::fromStdString(ChmObjectPath(url.path().toStdString())));
        const QString title = m_browser->documentTitle();
        const QString file = m_file ? QString::fromStdString(m_file->Title()) : QString();
        setWindowTitle(title.isEmpty() ? file : file + QStringLiteral(" - ") + title);
    });
}

THelpWindow::~THelpWindow() {
    // Members, m_file among them, are destroyed before the QWidget base deletes the child browser,
    // so the browser's pointer is cleared here first.
    m_browser->SetFile(nullptr);
}

bool THelpWindow::OpenFile(const QString& path) {
    // The same path opens nothing again, so history and the tree stay; a failed open below leaves
    // the current file in place.
    if (m_file && path == m_path)
        return true;
    auto file = TChmFile::Open(path.toStdString());
    if (!file)
        return false;
    // The browser is detached and its history cleared before the move frees the old file, so
    // nothing reads from it or steps back into it.
    m_browser->SetFile(nullptr);
    m_browser->clearHistory();
    m_file = std::move(file);
    m_path = path;
    m_browser->SetFile(m_file.get());
    FillContents();
    return true;
}

void THelpWindow::ShowContext(int context) {
    if (!m_file)
        return;
    // Context 0 skips the lookup; an unmapped context falls back to the default topic, and a file
    // with neither shows nothing.
    std::string topic = context != 0 ? m_file->TopicOf(context) : std::string();
    if (topic.empty())
        topic = m_file->DefaultTopic();
    if (!topic.empty())
        ShowTopic(topic);
}

QString THelpWindow::CurrentTopic() const {
    if (m_browser->source().isEmpty())
        return {};
    return QString::fromStdString(ChmObjectPath(m_browser->source().path().toStdString()));
}

void THelpWindow::ShowTopic(const std::string& path) {
    QUrl url;
    url.setPath(QString::fromStdString(ChmObjectPath(path)));
    // Asking for the topic already shown reloads it rather than setting the same source again.
    if (m_browser->source() == url)
        m_browser->reload();
    else
        m_browser->setSource(url, QTextDocument::HtmlResource);
}

void THelpWindow::FillContents() {
    m_contents->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const TChmTopic& t : m_file->Contents()) {
        // Clamped to one below the last item, so a jump from level 0 to 3 nests under that item;
        // the resize cuts the chain back. Levels 0,1,1,0 give one root with two children, then a
        // second root.
        const std::size_t level =
            std::min<std::size_t>(static_cast<std::size_t>(t.Level), parents.size());
        parents.resize(level);
        auto* item =
            parents.empty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(t.Name));
        if (!t.Local.empty())
            item->setData(0, kTopicRole, QString::fromStdString(ChmObjectPath(t.Local)));
        parents.push_back(item);
    }
    m_contents->expandAll();
    // The contents pane as wide as its widest entry, so that no title is
    // cut; the topic keeps the rest of the window.
    const QFontMetrics fm(m_contents->font());
    const int margin = m_contents->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    int widest = 0;
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        // Each level indents once more, the root included: a root entry 100 pixels wide, at
        // indentation 20 and margin 1, needs 20 + 100 + 2 = 122.
        widest = std::max(widest, (depth + 1) * m_contents->indentation() +
                                      fm.horizontalAdvance((*it)->text(0)) + 2 * margin);
    }
    const int scrollBar = m_contents->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int wanted = widest + 2 * m_contents->frameWidth() + scrollBar + 4;
    // The window counts as at least its starting width of 820, and the pane gets between 230
    // pixels and half of that; wanted 180 in an 820 window gives 230 and 590.
    const int total = std::max(width(), 820);
    const int contents = std::clamp(wanted, 230, total / 2);
    m_splitter->setSizes({contents, total - contents});
}

void THelpWindow::SelectInContents(const QString& topic) {
    // An empty topic would match every heading item, whose role data is empty, so it returns
    // early.
    if (topic.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        if ((*it)->data(0, kTopicRole).toString() == topic) {
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}

void THelpWindow::Retranslate(const ITranslator& tr) {
    TranslateTagged(this, nullptr, tr);
}

} // namespace klv
