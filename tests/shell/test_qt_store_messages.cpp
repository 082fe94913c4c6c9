// Store outcomes as text for the user: the kind's text in the user's
// language with the path, the system's reason after it untranslated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/qt_store_messages.h"
#include "ui/qt_language.h"

using namespace klv;

namespace {

using K = TStoreOutcomeKind;

// Pairs one outcome with its expected text in each language. Both texts are UTF-8 and compared
// after QString::fromUtf8.
struct TextCase {
    TStoreOutcome outcome;
    const char* german;
    const char* english;
};

// An empty reason leaves out the ": reason" tail. A reason is appended untranslated after the
// colon, as are the placeholders in the reason and in the path, which stay literal. A
// default-constructed outcome yields an empty text in both languages.
const TextCase kTextCases[] = {
    {{K::UnreadKept, "/data/sysfile.cfg", ""},
     "/data/sysfile.cfg kann nicht gelesen werden; bleibt unverändert, dieser Lauf verwendet "
     "Standardwerte",
     "/data/sysfile.cfg cannot be read; left unchanged, this run uses defaults"},
    {{K::WriteFailed, "/data/emsg.bin", "No space left on device"},
     "/data/emsg.bin kann nicht geschrieben werden: No space left on device",
     "/data/emsg.bin cannot be written: No space left on device"},
    {{K::WriteFailed, "/data/emsg.bin", ""},
     "/data/emsg.bin kann nicht geschrieben werden",
     "/data/emsg.bin cannot be written"},
    {{K::NotSavedUnread, "/data/iplist.txt", ""},
     "/data/iplist.txt nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt "
     "unverändert",
     "/data/iplist.txt not saved: the file could not be read and is left unchanged"},
    // A path is data: a placeholder or non-ASCII text in it is shown as it is.
    {{K::WriteFailed, "/daten/%2 Hall\xC3\xA9/settings.ini", "%1"},
     "/daten/%2 Hall\xC3\xA9/settings.ini kann nicht geschrieben werden: %1",
     "/daten/%2 Hall\xC3\xA9/settings.ini cannot be written: %1"},
    {{}, "", ""},
};

TEST(StoreMessages, EachKindInEachLanguageWithPathAndReason) {
    QtLanguage de;
    ASSERT_TRUE(de.SelectLanguage("de"));
    QtLanguage en;
    ASSERT_TRUE(en.SelectLanguage("en"));
    for (const TextCase& k : kTextCases) {
        // Failures are labelled with the expected German text; the label is empty for the default
        // outcome.
        SCOPED_TRACE(k.german);
        EXPECT_EQ(StoreOutcomeText(de, k.outcome), QString::fromUtf8(k.german));
        EXPECT_EQ(StoreOutcomeText(en, k.outcome), QString::fromUtf8(k.english));
    }
}

TEST(StoreMessages, TitleThenOneLinePerFailure) {
    QtLanguage en;
    ASSERT_TRUE(en.SelectLanguage("en"));
    // The default outcome in the middle adds no line to the message.
    const std::vector<TStoreOutcome> outcomes = {
        {K::WriteFailed, "/data/sysfile.cfg", "Permission denied"},
        {},
        {K::NotSavedUnread, "/data/emsg.bin", ""},
    };
    // The German title id comes back translated with a colon. Each failure follows on its own
    // line, and there is no newline after the last one.
    EXPECT_EQ(StoreOutcomesMessage(en, "Arbeits-Einstellungen nicht gespeichert", outcomes),
              QStringLiteral("Working settings not saved:\n"
                             "/data/sysfile.cfg cannot be written: Permission denied\n"
                             "/data/emsg.bin not saved: the file could not be read and is left "
                             "unchanged"));
}

// Each of the four kinds has an id that appears exactly once in the list, so no two kinds share a
// text. Every id holds a %1 placeholder, while None has no id at all.
TEST(StoreMessages, EveryKindHasItsOwnIdAndNoneHasNone) {
    EXPECT_EQ(StoreOutcomeMessageId(K::None), nullptr);
    const auto& ids = StoreOutcomeMessageIds();
    ASSERT_EQ(ids.size(), 4u);
    for (K kind : {K::UnreadKept, K::WriteFailed, K::NotSavedUnread, K::ReadFailed}) {
        const char* id = StoreOutcomeMessageId(kind);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1);
        EXPECT_NE(std::string(id).find("%1"), std::string::npos) << id;
    }
}

} // namespace
