// The help window on a help file compiled in the test: a context number
// opens its topic, the contents list the topics, back and forward walk the
// topics shown, and a file that is no help file is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include "help/chm_file.h"
#include "help/qt_help_window.h"
#include "support/chm_builder.h"

using namespace klv;

namespace {

// Each test gets a fresh help file built into its own temporary directory, so no test sees a file
// another test changed.
class HelpWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Each entry gives a context number, a page file, a title and a body. start.html is listed
        // first, with context 0, and is the topic DefaultTopic reports below.
        m_chm = test::BuildChm(
            QDir(m_dir.path()), QStringLiteral("test.chm"),
            {{0, QStringLiteral("start.html"), QStringLiteral("Start"),
              QStringLiteral("<p>Start page, see <a href=\"second.html\">second</a>.</p>")},
             {1200, QStringLiteral("base.html"), QStringLiteral("Base"),
              QStringLiteral("<p>1200</p>")},
             {3500, QStringLiteral("second.html"), QStringLiteral("Second"),
              QStringLiteral("<p>3500</p>")}});
        // An empty path means the builder produced no file, and every later check would then fail
        // for an unrelated reason, so the test stops here with the cause.
        ASSERT_FALSE(m_chm.isEmpty()) << "chmcmd wrote no help file";
    }

    // A missing child is recorded as a failure carrying its object name, but null is still
    // returned, so the report names the widget that was not found.
    template <class T> T* Find(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Owns the directory that holds the built file and, in the last test, the fake one. Both are
    // removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_chm;
};

} // namespace

// Checks the file layer alone, without a window: context lookup, the default topic, the title, the
// contents and page reads.
TEST_F(HelpWindowTest, TheFileMapsContextNumbersToTopicsItHolds) {
    const auto file = TChmFile::Open(m_chm.toStdString());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->TopicOf(1200), "/base.html");
    EXPECT_EQ(file->TopicOf(3500), "/second.html");
    // A context number the file does not map yields an empty topic, not an error.
    EXPECT_EQ(file->TopicOf(4700), "");
    EXPECT_EQ(file->DefaultTopic(), "/start.html");
    EXPECT_EQ(file->Title(), "Test help");
    // Contents keep the order in which the topics were built, so index 2 is the third entry,
    // "Second".
    ASSERT_EQ(file->Contents().size(), 3u);
    EXPECT_EQ(file->Contents()[2].Name, "Second");
    const auto page = file->Read("/base.html");
    ASSERT_TRUE(page);
    // The stored page carries its title as a heading, so it holds more than the body passed to the
    // builder.
    EXPECT_NE(page->find("<h1>Base</h1>"), std::string::npos);
    EXPECT_FALSE(file->Read("/missing.html"));
}

TEST_F(HelpWindowTest, AContextNumberOpensItsTopicAndBackAndForwardWalkTheTopicsShown) {
    THelpWindow w;
    // OpenFile must succeed before ShowContext has anything to look up.
    ASSERT_TRUE(w.OpenFile(m_chm));
    auto* browser = Find<QTextBrowser>(w, "wbHelp");
    auto* back = Find<QToolButton>(w, "btnHelpBack");
    auto* forward = Find<QToolButton>(w, "btnHelpForward");

    w.ShowContext(1200);
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/base.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("1200")));
    // The first topic shown has nothing before it, so Back starts disabled.
    EXPECT_FALSE(back->isEnabled());

    // A context the file does not map, and context 0, show the start topic.
    w.ShowContext(9999);
    // The fallback still pushes history, so Back becomes enabled here.
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/start.html"));
    EXPECT_TRUE(back->isEnabled());

    // A link inside the file, as the browser hands it on: resolved against
    // the topic shown.
    emit browser->anchorClicked(browser->source().resolved(QUrl(QStringLiteral("second.html"))));
    // source() is /start.html at this point, so "second.html" resolves to /second.html inside the
    // same file.
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/second.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("3500")));
    // The file's title and the shown topic's title, joined by " - ".
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test help - Second"));

    // History is now base, start, second. Two steps back reach base, where Back is disabled and
    // Forward is enabled; one step forward returns to start.
    back->click();
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/start.html"));
    back->click();
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/base.html"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/start.html"));

    // The contents list every topic and open the one clicked.
    auto* contents = Find<QTreeWidget>(w, "tvHelpContents");
    ASSERT_EQ(contents->topLevelItemCount(), 3);
    // The tree follows the current topic, so after Forward the start entry is the current item.
    EXPECT_EQ(contents->currentItem(), contents->topLevelItem(0));
    QTreeWidgetItem* second = contents->topLevelItem(2);
    EXPECT_EQ(second->text(0), QStringLiteral("Second"));
    emit contents->itemClicked(second, 0);
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/second.html"));
}

TEST_F(HelpWindowTest, AMissingOrForeignFileIsRefusedAndTheOpenOneStays) {
    THelpWindow w;
    EXPECT_FALSE(w.OpenFile(m_dir.filePath(QStringLiteral("none.chm"))));
    QFile notChm(m_dir.filePath(QStringLiteral("fake.chm")));
    ASSERT_TRUE(notChm.open(QIODevice::WriteOnly));
    // The text starts with the four letters a help file starts with, so refusing it needs more
    // than a header check.
    notChm.write("ITSF but not really a help file");
    notChm.close();
    EXPECT_FALSE(w.OpenFile(notChm.fileName()));
    w.ShowContext(1200); // nothing open: nothing happens
    EXPECT_EQ(w.CurrentTopic(), QString());

    ASSERT_TRUE(w.OpenFile(m_chm));
    // A refused file replaces nothing: the path and the topics of the file opened before stay.
    EXPECT_FALSE(w.OpenFile(notChm.fileName()));
    EXPECT_EQ(w.FilePath(), m_chm);
    w.ShowContext(3500);
    EXPECT_EQ(w.CurrentTopic(), QStringLiteral("/second.html"));
}
