#include "app/translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

UiTranslation::UiTranslation(UiLanguage language) {
    const bool loaded =
        language == UiLanguage::English
            ? m_translator.load(QStringLiteral(":/i18n/orvantis_en.qm"))
            // Simplified Chinese, the script of our own texts, also under zh_TW.
            : m_translator.load(QStringLiteral("qtbase_zh_CN"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    m_installed = loaded && QCoreApplication::installTranslator(&m_translator);
}
