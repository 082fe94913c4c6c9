/*
 * Loads the embedded catalogue for a language code, keeping the code even if loading fails, and
 * translates ids in the fixed context, falling back to the id itself.
 */
#include "ui/qt_language.h"

namespace klv {

bool QtLanguage::SelectLanguage(const std::string& code) {
    m_code = code;
    m_loaded =
        m_catalogue.load(QStringLiteral(":/i18n/klvset_%1.qm").arg(QString::fromStdString(code)));
    return m_loaded;
}

std::string QtLanguage::Translate(std::string_view id) const {
    if (!m_loaded)
        return std::string(id);
    const std::string source(id); // translate() needs a terminated text
    const QString text = m_catalogue.translate(kTranslationContext, source.c_str());
    return text.isEmpty() ? source : text.toStdString();
}

} // namespace klv
