/*
 * Assembles the template of the per-channel dialog at compile time. InputRows turns each entry of
 * kChannelInputs into six rows, and kRows strings these together with the fixed blocks for
 * communication, switches and files in tab order. kDialog130 then refers to the finished array, so
 * nothing is built at run time.
 */
#include "res/dialog_130.h"

#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <span>

namespace {

using enum ControlKind;

// One input's rows in its tab order: stop box, mode box, play box, group box, labels.
constexpr std::array<ControlTemplate, 6> InputRows(const ChannelInputControls& in) {
    // Places and identifiers come from the table, sizes are the same for all inputs. groupText
    // needs no mark for translation here, as the table already marks it.
    return {{
        {in.stopId, CheckBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "断开立刻停止"), in.stopBox.x,
         in.stopBox.y, 61, 11},
        {in.modeId, ComboBox, "", in.modeBox.x, in.modeBox.y, 86, 80},
        {in.playId, ComboBox, "", in.playBox.x, in.playBox.y, 51, 65},
        {IDC_STATIC, GroupBox, in.groupText, in.group.x, in.group.y, 165, 45},
        {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CChannelSetDlg", "播放控制:"), in.playLabel.x,
         in.playLabel.y, 38, 10},
        {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CChannelSetDlg", "信号输入方式:"), in.modeLabel.x,
         in.modeLabel.y, 53, 10},
    }};
}

constexpr ControlTemplate kCommRows[] = {
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "通讯设置"), 520, 54, 165, 45},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CChannelSetDlg", "波特率:"), 528, 68, 30, 10},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CChannelSetDlg", "设备ID:"), 528, 83, 29, 10},
    {IDC_CHANNEL_BAUD, ComboBox, "", 560, 65, 76, 110},
    {IDC_CHANNEL_DEV_ID, Edit, "", 560, 81, 31, 13},
    {IDC_STATIC, Text, "(0-110)", 598, 84, 32, 11},
    {IDC_CHANNEL_READ, PushButton, QT_TRANSLATE_NOOP("CChannelSetDlg", "读取"), 633, 215, 49, 17},
    {IDC_CHANNEL_WRITE, PushButton, QT_TRANSLATE_NOOP("CChannelSetDlg", "设置"), 535, 215, 49, 17},
};

constexpr ControlTemplate kSwitchRows[] = {
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "特殊控制"), 520, 101, 166, 44},
    {IDC_CHANNEL_485, CheckBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "485通讯"), 522, 119, 50, 15},
    {IDC_CHANNEL_MP3, CheckBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "MP3播放"), 571, 119, 50, 15},
    {IDC_CHANNEL_SPARE, CheckBox, QT_TRANSLATE_NOOP("CChannelSetDlg", "备用"), 625, 119, 50, 15},
};

// The configuration as a file, below "设置" and "读取": out on the left, in on the right.
constexpr ControlTemplate kFileRows[] = {
    {IDC_CHANNEL_SAVE_FILE, PushButton, QT_TRANSLATE_NOOP("CChannelSetDlg", "保存到文件…"), 535,
     237, 70, 17},
    {IDC_CHANNEL_LOAD_FILE, PushButton, QT_TRANSLATE_NOOP("CChannelSetDlg", "从文件载入…"), 612,
     237, 70, 17},
};

// 16 inputs of 6 rows make 96; with 8, 4 and 2 fixed rows the template has 110.
constexpr std::size_t kRowCount = kChannelInputs.size() * 6 + std::size(kCommRows) +
                                  std::size(kSwitchRows) + std::size(kFileRows);

struct Rows {
    std::array<ControlTemplate, kRowCount> rows{};
    std::size_t count = 0;

    // Appends at `count`. As kRows is a constant expression, writing past the end of the array is
    // a compile error.
    constexpr void Add(std::span<const ControlTemplate> block) {
        for (const ControlTemplate& row : block)
            rows[count++] = row;
    }
    // Takes input numbers counted from 1, so 16 picks kChannelInputs[15]. The array from InputRows
    // is a temporary that lives until Add has copied it.
    constexpr void AddInputs(std::initializer_list<int> inputs) {
        for (int input : inputs)
            Add(InputRows(kChannelInputs[input - 1]));
    }
};

// Template order is the tab order: input 16 comes before input 15.
constexpr Rows kRows = [] {
    Rows r;
    r.AddInputs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    r.Add(kCommRows);
    r.AddInputs({13, 14, 16, 15});
    r.Add(kSwitchRows);
    r.Add(kFileRows);
    return r;
}();
// Catches rows left out: without one input `count` would stop at 104 and the last six entries
// would stay zeroed. The lists above must name each input exactly once.
static_assert(kRows.count == kRowCount);

} // namespace

const DialogTemplate kDialog130 = {
    IDD_CHANNEL_SET, "CChannelSetDlg", QT_TRANSLATE_NOOP("CChannelSetDlg", "分路设置"), 702, 266,
    kRows.rows};
