/*
 * Maps each store outcome kind to a German message id and builds the user's text from it. The id
 * is translated, %1 is replaced by the file's path, and the system's reason, when there is one, is
 * added after a colon. StoreOutcomeMessageIds lists the ids of the four failure kinds, taken from
 * StoreOutcomeMessageId so that the two give the same strings.
 */
#include "shell/qt_store_messages.h"

namespace klv {

const char* StoreOutcomeMessageId(TStoreOutcomeKind kind) {
    switch (kind) {
    case TStoreOutcomeKind::None:
        return nullptr;
    case TStoreOutcomeKind::UnreadKept:
        return "%1 kann nicht gelesen werden; bleibt unveraendert, dieser Lauf verwendet "
               "Standardwerte";
    case TStoreOutcomeKind::WriteFailed:
        return "%1 kann nicht geschrieben werden";
    case TStoreOutcomeKind::NotSavedUnread:
        return "%1 nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt "
               "unveraendert";
    case TStoreOutcomeKind::ReadFailed:
        return "%1 kann nicht gelesen werden";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it is
    // treated like None.
    return nullptr;
}

const std::vector<const char*>& StoreOutcomeMessageIds() {
    // Built once, on the first call; the pointers refer to string literals, which last for the
    // whole run.
    static const std::vector<const char*> ids = {
        StoreOutcomeMessageId(TStoreOutcomeKind::UnreadKept),
        StoreOutcomeMessageId(TStoreOutcomeKind::WriteFailed),
        StoreOutcomeMessageId(TStoreOutcomeKind::NotSavedUnread),
        StoreOutcomeMessageId(TStoreOutcomeKind::ReadFailed),
    };
    return ids;
}

QString StoreOutcomeText(const QtLanguage& lang, const TStoreOutcome& outcome) {
    const char* id = StoreOutcomeMessageId(outcome.Kind);
    if (!id)
        return {};
    // The path goes in after translation, so the catalogue holds the form with %1 and any path
    // fits it.
    QString line = lang.Tr(id).arg(QString::fromStdString(outcome.Path));
    if (!outcome.Reason.empty())
        line += QStringLiteral(": ") + QString::fromStdString(outcome.Reason);
    return line;
}

QString StoreOutcomesMessage(const QtLanguage& lang, std::string_view titleId,
                             const std::vector<TStoreOutcome>& outcomes) {
    // The title line is there even when no outcome failed; outcomes that are not failures add no
    // line.
    QString text = lang.Tr(titleId) + QLatin1Char(':');
    for (const TStoreOutcome& outcome : outcomes) {
        if (outcome.Failed())
            text += QLatin1Char('\n') + StoreOutcomeText(lang, outcome);
    }
    return text;
}

} // namespace klv
