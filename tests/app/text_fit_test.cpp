// Every text of every template fits its control at the template's size in the dialog font,
// in Chinese and in English: the text's width from the font's metrics against the room the
// control leaves for it by the style (button margins, check box indicator, combo box arrow).
// Also the list items of the combo boxes, the status texts at their widest and the red hint.

#include "app/about_dlg.h"
#include "app/connect_dlg.h"
#include "app/translators.h"
#include "app/voice_ctl_dlg.h"
#include "controls/skin_button.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "tests/app/app_fixture.h"
#include "ui/template_combo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// QLineEdit keeps this many pixels between its contents' edge and its text on either side.
constexpr int kLineEditTextMargin = 2;

// The text as shown: "&&" is an ampersand, a single '&' marks the mnemonic.
QString Shown(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

struct Room {
    QString text;
    int width;  // of the text
    int room;   // the control leaves for it
    int height; // of the text, where it may wrap; else 0
    int roomHeight;
};

int Advance(const QWidget* control, const QString& text) {
    return control->fontMetrics().horizontalAdvance(Shown(text));
}

// The skinned buttons wrap their caption beside the icon.
Room SkinButtonRoom(const CSkinButton* button) {
    const QRect area = button->CaptionArea();
    const QRect needed = button->fontMetrics().boundingRect(
        area, Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic, button->text());
    return {button->text(), needed.width(), area.width(), needed.height(), area.height()};
}

Room PushButtonRoom(const QPushButton* button) {
    // What the style adds around a button's label in its size hint.
    const QStyle* style = button->style();
    const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                        2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return {button->text(), Advance(button, button->text()), button->width() - margins, 0, 0};
}

Room CheckBoxRoom(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return {box->text(), Advance(box, box->text()), label.width(), 0, 0};
}

Room GroupBoxRoom(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title stands as far from the right edge as from the left one.
    return {box->title(), title.width(), box->width() - 2 * title.left(), 0, 0};
}

Room LabelRoom(const QLabel* label, const QString& text) {
    return {text, Advance(label, text), label->contentsRect().width(), 0, 0};
}

// The item in the opened list, which is as wide as it needs; the closed box may cut the
// text (then its tooltip holds it whole).
QList<Room> ComboItemRooms(QComboBox* box) {
    box->showPopup();
    const QAbstractItemView* list = box->view();
    QList<Room> rooms;
    for (int item = 0; item < box->count(); ++item)
        rooms.append({box->itemText(item),
                      list->sizeHintForIndex(box->model()->index(item, 0)).width(),
                      list->viewport()->width(), 0, 0});
    box->hidePopup();
    return rooms;
}

// The room a combo box leaves for its current text: its edit field's, or the style's field
// of a box that only offers its list.
int FieldWidth(const QComboBox* box) {
    if (const QLineEdit* edit = box->lineEdit())
        return edit->contentsRect().width();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
        .width();
}

bool Fits(const Room& r) {
    return r.width <= r.room && r.height <= r.roomHeight;
}

QString Describe(const QString& where, const Room& r) {
    QString text =
        QStringLiteral("%1 '%2': %3 px in %4").arg(where, r.text).arg(r.width).arg(r.room);
    if (r.height > 0)
        text += QStringLiteral(", %1 px high in %2").arg(r.height).arg(r.roomHeight);
    return text;
}

// The rooms of every template control that shows a text, and of every combo box item.
QList<std::pair<QString, Room>> TemplateRooms(TemplateDialog& dialog) {
    QList<std::pair<QString, Room>> rooms;
    const auto rows = dialog.Template().controls;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QWidget* control = dialog.RowControls()[i];
        const QString where = QStringLiteral("%1/%2")
                                  .arg(dialog.Template().id)
                                  .arg(rows[i].id == IDC_STATIC ? QStringLiteral("row %1").arg(i)
                                                                : QString::number(rows[i].id));
        if (const auto* skin = qobject_cast<const CSkinButton*>(control))
            rooms.append({where, SkinButtonRoom(skin)});
        else if (const auto* button = qobject_cast<const QPushButton*>(control))
            rooms.append({where, PushButtonRoom(button)});
        else if (const auto* check = qobject_cast<const QCheckBox*>(control))
            rooms.append({where, CheckBoxRoom(check)});
        else if (const auto* group = qobject_cast<const QGroupBox*>(control))
            rooms.append({where, GroupBoxRoom(group)});
        else if (const auto* label = qobject_cast<const QLabel*>(control);
                 label && !label->text().isEmpty())
            rooms.append({where, LabelRoom(label, label->text())});
        else if (auto* combo = qobject_cast<QComboBox*>(dialog.RowControls()[i]))
            for (const Room& item : ComboItemRooms(combo))
                rooms.append({where, item});
    }
    return rooms;
}

using DialogMaker = std::function<std::unique_ptr<TemplateDialog>()>;

} // namespace

Q_DECLARE_METATYPE(DialogMaker)

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_ports = std::make_unique<SimulatedPorts>(); }
    void cleanup() { m_ports.reset(); }

    void templateTextsFit_data();
    void templateTextsFit();
    void cutComboTextsAreReadable_data();
    void cutComboTextsAreReadable();
    void closedBoxesShowTheirChoiceWhole_data();
    void closedBoxesShowTheirChoiceWhole();
    void windowTextsFit_data();
    void windowTextsFit();

private:
    std::unique_ptr<SimulatedPorts> m_ports;
};

namespace {

void AddLanguageColumn() {
    QTest::addColumn<bool>("english");
}

std::unique_ptr<UiTranslation> Translation(bool english) {
    // Chinese needs no translator of ours: its texts are the source.
    return english ? std::make_unique<UiTranslation>(UiLanguage::English) : nullptr;
}

} // namespace

void TextFitTest::templateTextsFit_data() {
    AddLanguageColumn();
    QTest::addColumn<DialogMaker>("make");
    // Texts that do not fit their controls: Chinese source texts, which stay as they are.
    QTest::addColumn<QStringList>("knownMisfits");
    const std::pair<const char*, DialogMaker> dialogs[] = {
        {"100 about", [] { return std::make_unique<CAboutDlg>(QIcon()); }},
        {"102 main window", [] { return std::make_unique<CVoiceCtlDlg>(); }},
        {"129 unified settings", [] { return std::make_unique<CUnifiedSetDlg>(); }},
        {"130 per-channel settings", [] { return std::make_unique<CChannelSetDlg>(); }},
        {"131 port", [] { return std::make_unique<CConnectDlg>(); }},
    };
    const QHash<QString, QStringList> chineseMisfits{
        {QStringLiteral("130 per-channel settings"), {"断开立刻停止"}},
    };
    for (const bool english : {false, true})
        for (const auto& [name, make] : dialogs)
            QTest::addRow("%s %s", english ? "en" : "zh", name)
                << english << make
                << (english ? QStringList{} : chineseMisfits.value(QString::fromUtf8(name)));
}

void TextFitTest::templateTextsFit() {
    QFETCH(bool, english);
    QFETCH(DialogMaker, make);
    QFETCH(QStringList, knownMisfits);
    const auto translation = Translation(english);
    const std::unique_ptr<TemplateDialog> dialog = make();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    QStringList misfits;
    QStringList misfitTexts;
    for (const auto& [where, room] : TemplateRooms(*dialog)) {
        if (Fits(room))
            continue;
        misfits << Describe(where, room);
        if (!misfitTexts.contains(room.text))
            misfitTexts << room.text;
    }
    QVERIFY2(misfitTexts == knownMisfits, qPrintable(misfits.join(QStringLiteral("\n"))));
}

// A box whose current text is cut shows its start and has the whole text as its tooltip;
// one that shows it whole has none.
void TextFitTest::cutComboTextsAreReadable_data() {
    templateTextsFit_data();
}

void TextFitTest::cutComboTextsAreReadable() {
    QFETCH(bool, english);
    QFETCH(DialogMaker, make);
    const auto translation = Translation(english);
    const std::unique_ptr<TemplateDialog> dialog = make();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    int cut = 0;
    for (auto* box : dialog->findChildren<TemplateCombo*>()) {
        for (int item = 0; item < box->count(); ++item) {
            box->setCurrentIndex(item);
            const QString text = box->itemText(item);
            const bool whole = Advance(box, text) <= FieldWidth(box) - 2 * kLineEditTextMargin;
            QCOMPARE(box->ShowsWholeText(), whole);
            QCOMPARE(box->toolTip(), whole ? QString() : text);
            if (!whole) {
                if (box->lineEdit())
                    QCOMPARE(box->lineEdit()->cursorPosition(), 0);
                ++cut;
            }
        }
    }
    // The Chinese per-channel play boxes, 51 dialog units wide, cut "播放不采样".
    if (!english && dialog->Template().id == IDD_CHANNEL_SET)
        QVERIFY(cut >= 1);
}

// The list-only boxes show every choice whole, unclipped.
void TextFitTest::closedBoxesShowTheirChoiceWhole_data() {
    AddLanguageColumn();
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<int>("box");
    for (const bool english : {false, true}) {
        const char* language = english ? "en" : "zh";
        QTest::addRow("%s protocol", language)
            << english << DialogMaker([] { return std::make_unique<CVoiceCtlDlg>(); })
            << IDC_PROTOCOL;
    }
}

void TextFitTest::closedBoxesShowTheirChoiceWhole() {
    QFETCH(bool, english);
    QFETCH(DialogMaker, make);
    QFETCH(int, box);
    const auto translation = Translation(english);
    const std::unique_ptr<TemplateDialog> dialog = make();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* combo = qobject_cast<TemplateCombo*>(dialog->Control(box));
    for (int item = 0; item < combo->count(); ++item) {
        combo->setCurrentIndex(item);
        QVERIFY2(combo->ShowsWholeText(),
                 qPrintable(QStringLiteral("'%1' is cut: %2 px in %3")
                                .arg(combo->itemText(item))
                                .arg(Advance(combo, combo->itemText(item)))
                                .arg(FieldWidth(combo) - 2 * kLineEditTextMargin)));
    }
}

// A shown text: sources translated and joined, each with its arguments.
struct ShownText {
    QString source;
    QStringList arguments;
};
using ShownTexts = QList<ShownText>;
Q_DECLARE_METATYPE(ShownTexts)

void TextFitTest::windowTextsFit_data() {
    AddLanguageColumn();
    QTest::addColumn<ShownTexts>("parts");
    QTest::addColumn<bool>("status"); // else the red hint, painted from client pixel 400
    // The widest port name, rate and address each status can show.
    const QString port = QStringLiteral("COM29");
    const QString rate = QStringLiteral("115200");
    const QString id = QStringLiteral("255");
    const QList<std::pair<const char*, ShownTexts>> statuses{
        {"connected", {{"已连接 端口:%1 波特率:%2", {port, rate}}, {" 地址:%1", {id}}}},
        {"connected, address not read",
         {{"已连接 端口:%1 波特率:%2", {port, rate}}, {" 地址:%1？", {id}}}},
        {"connected, line echoes",
         {{"已连接 端口:%1 波特率:%2", {port, QStringLiteral("19200")}},
          {" 地址:%1", {QStringLiteral("1")}},
          {"（回显）", {}}}},
        {"no device",
         {{"未找到设备 端口:%1 已试7种波特率 停在%2", {port, QStringLiteral("9600")}}}},
        {"port error", {{"端口错误", {}}}},
        {"not connected", {{"未连接", {}}}},
        {"no reply", {{"无应答：请检查接线和设备电源", {}}}},
        {"no reply, address", {{"无应答：设备ID是%1吗？", {id}}}},
        {"no reply, restarted", {{"无应答：重启后ID已是%1？请重新打开串口", {id}}}},
        {"broadcast", {{"已发送：地址0为广播，设备不应答", {}}}},
        {"first track only", {{"只发送了第一个段号 %1", {QStringLiteral("128")}}}},
    };
    const QList<std::pair<const char*, ShownTexts>> hints{
        {"power-cycle hint", {{"设置成功后，语音控制器需断电重启!", {}}}},
        {"new ID and rate", {{"重启后设备ID为%1，波特率为%2", {id, rate}}}},
    };
    for (const bool english : {false, true}) {
        const char* language = english ? "en" : "zh";
        for (const auto& [name, parts] : statuses)
            QTest::addRow("%s %s", language, name) << english << parts << true;
        for (const auto& [name, parts] : hints)
            QTest::addRow("%s %s", language, name) << english << parts << false;
    }
}

void TextFitTest::windowTextsFit() {
    QFETCH(bool, english);
    QFETCH(ShownTexts, parts);
    QFETCH(bool, status);
    const auto translation = Translation(english);
    CVoiceCtlDlg window;
    window.show();
    QString text;
    for (const auto& [source, arguments] : parts) {
        QString part = QCoreApplication::translate("CVoiceCtlDlg", qPrintable(source));
        if (english)
            QVERIFY2(part != source, qPrintable(QStringLiteral("no English text for ") + source));
        for (const QString& argument : arguments)
            part = part.arg(argument);
        text += part;
    }
    const QLabel* field = window.Text(IDC_STATUS);
    const Room room = status ? LabelRoom(field, text)
                             : Room{text, Advance(&window, text), window.width() - 400, 0, 0};
    QVERIFY2(Fits(room), qPrintable(Describe(parts.front().source, room)));
}

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
