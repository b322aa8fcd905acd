#include "app/translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

UiTranslation::UiTranslation(UiLanguage language) {
    bool loaded = false;
    if (language == UiLanguage::English) {
        loaded = m_translator.load(QStringLiteral(":/i18n/orvantis_en.qm"));
    } else {
        // Simplified Chinese, the script of our own texts, also for a zh_TW locale.
        loaded = m_translator.load(QStringLiteral("qtbase_zh_CN"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    m_installed = loaded && QCoreApplication::installTranslator(&m_translator);
}
