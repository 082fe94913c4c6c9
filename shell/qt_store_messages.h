// The store outcomes (files/store_outcome.h) as text for the user, in the
// user's language.
//
// The message ids are German, with %1 for the file's path; the system's
// reason, when there is one, follows after a colon as it came (it is data and
// stays untranslated). A message reads, for example:
//
//   Arbeits-Einstellungen nicht gespeichert:
//   /data/emsg.bin kann nicht geschrieben werden: Permission denied
#pragma once

#include <QString>

#include <string_view>
#include <vector>

#include "files/store_outcome.h"
#include "ui/qt_language.h"

namespace klv {

// The message id for an outcome kind; nullptr for None.
const char* StoreOutcomeMessageId(TStoreOutcomeKind kind);
// Every id StoreOutcomeMessageId hands out, for the catalogue checks.
const std::vector<const char*>& StoreOutcomeMessageIds();

// One line for a failure, translated by lang; empty for an outcome that is
// no failure.
QString StoreOutcomeText(const QtLanguage& lang, const TStoreOutcome& outcome);

// The translated title id, a colon, then one line per failure in outcomes.
QString StoreOutcomesMessage(const QtLanguage& lang, std::string_view titleId,
                             const std::vector<TStoreOutcome>& outcomes);

} // namespace klv
