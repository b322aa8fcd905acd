// Which language the interface speaks: the locale's choice, the names --lang takes, and what
// each language's translators make of our texts and of Qt's own.

#include "app/language.h"
#include "app/translators.h"
#include "app/voice_ctl_dlg.h"
#include "res/dialog_102.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

// Checks how the interface language is picked and what the choice changes on screen. Table-driven
// slots pass locale values, a Windows language id or a typed name straight to the choosing
// functions and compare the result, so the machine's own settings play no part there. The
// remaining slots build real widgets, with and without a translation installed, and read their
// texts back.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// nullptr for an unset variable.
const char* Value(const QByteArray& text, bool set) {
    // The pointer borrows the array's buffer, so the array must outlive its use. An empty but set
    // value gives a pointer to "", not null, which keeps the two cases apart.
    return set ? text.constData() : nullptr;
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    void localeChoosesTheLanguage_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<UiLanguage>("language");
        // "-" stands for an unset variable.
        const auto row = [](const char* name, const char* all, const char* messages,
                            const char* lang, UiLanguage language) {
            // The conversions matter: a bare literal would be stored as QString and not match the
            // QByteArray columns.
            QTest::newRow(name) << QByteArray(all) << QByteArray(messages) << QByteArray(lang)
                                << language;
        };
        const UiLanguage zh = UiLanguage::Chinese;
        const UiLanguage en = UiLanguage::English;
        row("nothing set", "-", "-", "-", zh);
        row("all empty", "", "", "", zh);
        row("C", "-", "-", "C", zh);
        row("C.UTF-8", "-", "-", "C.UTF-8", zh);
        row("POSIX", "-", "-", "POSIX", zh);
        row("zh_CN.UTF-8", "-", "-", "zh_CN.UTF-8", zh);
        row("zh_TW", "-", "-", "zh_TW", zh);
        row("zh", "-", "-", "zh", zh);
        row("en_US.UTF-8", "-", "-", "en_US.UTF-8", en);
        row("en_GB", "-", "-", "en_GB", en);
        // English is the fallback for a named language without a translation, while Chinese is the
        // one for no language at all, as in the C and POSIX rows.
        row("de_DE: no translation, English", "-", "-", "de_DE.UTF-8", en);
        row("ja_JP@modifier", "-", "-", "ja_JP.UTF-8@cjk", en);
        // Comparing only the first two letters would take this for Chinese; the whole language
        // part has to be "zh".
        row("a language named like zh", "-", "-", "zha_CN", en);
        row("LC_MESSAGES before LANG", "-", "en_GB.UTF-8", "zh_CN.UTF-8", en);
        // C counts as a set value: it decides for Chinese and LANG is not consulted. Only unset or
        // empty variables pass the choice on.
        row("LC_MESSAGES C before LANG", "-", "C", "en_US.UTF-8", zh);
        row("LC_ALL before both", "zh_CN.UTF-8", "en_GB", "de_DE", zh);
        row("LC_ALL English before both", "en_US.UTF-8", "zh_CN", "zh_CN", en);
        row("empty LC_ALL counts as unset", "", "de_DE", "zh_CN", en);
        row("empty LC_MESSAGES counts as unset", "-", "", "en_GB", en);
    }
    void localeChoosesTheLanguage() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(UiLanguage, language);
        QCOMPARE(LanguageFromLocale(Value(lcAll, lcAll != "-"),
                                    Value(lcMessages, lcMessages != "-"), Value(lang, lang != "-")),
                 language);
    }

    // Windows sets no locale variables: its display language decides there.
    void windowsDisplayLanguageChoosesTheLanguage_data() {
        QTest::addColumn<unsigned>("langId");
        QTest::addColumn<UiLanguage>("language");
        // The low ten bits of a Windows language id hold the primary language: 0x0804, 0x0404 and
        // 0x0C04 all give 0x04, so each Chinese region matches.
        QTest::newRow("zh-CN") << 0x0804u << UiLanguage::Chinese;
        QTest::newRow("zh-TW") << 0x0404u << UiLanguage::Chinese;
        QTest::newRow("zh-HK") << 0x0C04u << UiLanguage::Chinese;
        QTest::newRow("en-US") << 0x0409u << UiLanguage::English;
        QTest::newRow("de-DE") << 0x0407u << UiLanguage::English;
        QTest::newRow("ja-JP") << 0x0411u << UiLanguage::English;
    }
    void windowsDisplayLanguageChoosesTheLanguage() {
        QFETCH(unsigned, langId);
        QFETCH(UiLanguage, language);
        QCOMPARE(LanguageFromLangId(langId), language);
    }

    void languageNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<UiLanguage>>("language");
        QTest::newRow("zh") << "zh" << std::optional(UiLanguage::Chinese);
        QTest::newRow("en") << "en" << std::optional(UiLanguage::English);
        // Names match exactly, with no case folding or trimming, and a miss gives an empty
        // optional instead of a default language. The quotes in the row name keep "" and "en "
        // readable.
        for (const char* other : {"", "xx", "EN", "zh_CN", "en ", "english"})
            QTest::addRow("'%s'", other) << other << std::optional<UiLanguage>();
    }
    void languageNames() {
        QFETCH(QString, name);
        QFETCH(std::optional<UiLanguage>, language);
        QCOMPARE(LanguageFromName(name.toStdString()), language);
    }

    // The widget tests build their windows without a translator: Chinese, whatever the
    // machine's locale says.
    void withoutTranslatorTheTextsAreTheChineseSources() {
        // Set before the window is built, so an English locale is in force while its texts are
        // made.
        qputenv("LANG", "en_US.UTF-8");
        qputenv("LC_ALL", "en_US.UTF-8");
        CVoiceCtlDlg window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Talvenco-录音软件-ZARQ"));
        QCOMPARE(window.Button(IDC_OPEN_PORT)->text(), QStringLiteral("打开串口"));
        qunsetenv("LC_ALL");
        qunsetenv("LANG");
    }

    // Chinese keeps our texts and brings Qt's standard buttons into Chinese; English is
    // ours, and Qt's own texts are English already.
    void eachLanguageSpeaksAlone_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("openPort");
        QTest::addColumn<QString>("cancel");
        // 打开串口 also appears with no translator, so 取消 is what shows this translation at work. In
        // the English row it is the port button that tells.
        QTest::newRow("zh") << UiLanguage::Chinese << "打开串口"
                            << "取消";
        QTest::newRow("en") << UiLanguage::English << "Open Port…"
                            << "Cancel";
    }
    void eachLanguageSpeaksAlone() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, openPort);
        QFETCH(QString, cancel);
        // Constructed before the widgets, whose texts are looked up as they are built.
        const UiTranslation translation(language);
        QVERIFY(translation.Installed());
        CVoiceCtlDlg window;
        QCOMPARE(window.Button(IDC_OPEN_PORT)->text(), openPort);
        // This label comes from Qt, not from our sources, so it tests Qt's own translation
        // separately.
        const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
