// The translation layer on Qt Linguist catalogues. The German text is the
// message id (context "klv"); a language without a catalogue, or an id
// without an entry, shows the id.
#pragma once

#include <QTranslator>

#include <string>

#include "ports/translator.h"

namespace klv {

inline constexpr char kTranslationContext[] = "klv";

class QtLanguage final : public ITranslator {
  public:
    // SelectLanguage: switches to the catalogue of the language code ("de",
    // "en"), embedded as :/i18n/klvset_<code>.qm. False when there is no such
    // catalogue; texts then show their ids.
    bool SelectLanguage(const std::string& code);
    const std::string& Code() const { return m_code; }

    std::string Translate(std::string_view id) const override;
    QString Tr(std::string_view id) const { return QString::fromStdString(Translate(id)); }

  private:
    QTranslator m_catalogue;
    bool m_loaded = false;
    std::string m_code;
};

} // namespace klv
