// Language-dependent texts of the main window as data: the caption table that
// RetranslateCaptions walks, the help contexts, the language codes and the
// window caption. The German text is the message id of every caption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/configurator.h"

namespace klv {

inline constexpr std::int32_t kLangGerman = 1;
inline constexpr std::int32_t kLangEnglish = 2;

// "de" for German, "en" for English and every other index.
std::string LangCodeFor(std::int32_t langIndex);
// "klvset_de.chm" or "klvset_en.chm", as the language code says.
std::string HelpFileFor(std::int32_t langIndex);
// The data sheets' language suffix: ".pdf" for German, "_en.pdf" otherwise.
std::string DataSheetSuffixFor(std::int32_t langIndex);
// Help contexts are assigned only for the two known languages.
bool HelpContextsApply(std::int32_t langIndex);

enum class TCaptionKind {
    Text,       // caption, title or tab text
    PaddedText, // a group box title with a blank on each side
    Hint,       // tool tip
};

struct TCaptionEntry {
    const char* Name; // object name of the control
    const char* Id;   // German message id
    TCaptionKind Kind = TCaptionKind::Text;
};

// Every caption and hint that RetranslateCaptions sets, in its order: the
// menu captions, the tab captions, then the controls of the Ethernet, the
// telegram, the service and the wiring tab, and the name button. A window
// sets those of its controls that exist.
const std::vector<TCaptionEntry>& RetranslatedCaptions();

// The shared texts that other windows compose at run time (changed marker,
// watchdog, channel lists, statuses); RetranslateCaptions hands them to the
// current language. Listed so that catalogue checks can find them.
const std::vector<const char*>& SharedMessageIds();

struct THelpContext {
    std::string Name; // object name of the control
    int Context;
};

inline constexpr int kHelpContextBase = 1200;
// The context numbers of menus, tabs and channel controls.
const std::vector<THelpContext>& HelpContexts();

// Format("%s (%s) - %s") of the translated title, VersionText and the
// translated "letzte Arbeits-Einstellungen".
std::string MainCaption(const ITranslator& tr);

// The plain-data part of RetranslateCaptions: changed markers, watchdog
// reservations, module-type view, write button, and the identity labels when
// a module has reported its model.
void RetranslateViewTexts(TConfigurator& c);

} // namespace klv
