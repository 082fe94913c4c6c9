#include "ui/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace klv {

bool QtLanguage::SelectLanguage(const std::string& code) {
    m_code = code;
    const QString lang = QString::fromStdString(code);
    m_loaded = m_catalogue.load(QStringLiteral(":/i18n/klvset_%1.qm").arg(lang));
    // Qt's own texts (standard buttons, the file, print and page set-up
    // dialogs) from Qt's catalogue of the language, where the system has one;
    // without it they stay English.
    if (QCoreApplication::instance()) {
        if (m_qtInstalled)
            QCoreApplication::removeTranslator(&m_qtCatalogue);
        m_qtInstalled = m_qtCatalogue.load(QStringLiteral("qtbase_") + lang,
                                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                        QCoreApplication::installTranslator(&m_qtCatalogue);
    }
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
