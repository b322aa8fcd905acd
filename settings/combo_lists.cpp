/*
 * Each item carries in its data the number its value stands for, and the selection is read back
 * mostly from that data. A Fill function lays down the listed items, and must run before the
 * matching Show function, which selects a listed item or appends one for a value the list lacks.
 * Rate and mode boxes first lose the item an earlier read appended, while a play box loses it only
 * when its list is filled again.
 */
#include "settings/combo_lists.h"

#include "settings/choice_texts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSize>

#include <algorithm>

namespace {

constexpr int kBaudItemHeight = 15;

// An item's data: the value it writes. A play list's own item of "both bits" carries this.
constexpr int kBothPlayBits = 3;

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Translate(const char* text) {
    return QCoreApplication::translate("ValueAsRead", text);
}

// Drops the item of its own that an earlier read added.
void DropItemsAfter(QComboBox* box, int listed) {
    while (box->count() > listed)
        box->removeItem(box->count() - 1);
}

void AddItemAsRead(QComboBox* box, const QString& text, int value) {
    box->addItem(text, value);
    box->setCurrentIndex(box->count() - 1);
}

} // namespace

void FillBaudList(QComboBox* box) {
    box->clear();
    for (const BaudEntry& entry : kBaudTable) {
        box->addItem(ToQString(entry.text), entry.code);
        // A size hint carries a width as well as a height, so the width is measured from the text
        // just added; a height alone would leave the item without a usable width.
        const QSize item(box->fontMetrics().horizontalAdvance(box->itemText(box->count() - 1)),
                         kBaudItemHeight);
        box->setItemData(box->count() - 1, item, Qt::SizeHintRole);
    }
    box->setCurrentIndex(1);
}

void ShowBaudCode(QComboBox* box, uint8_t code) {
    DropItemsAfter(box, static_cast<int>(kBaudTable.size()));
    if (RateFromBaudCode(code)) {
        box->setCurrentIndex(BaudIndexFromCode(code));
        return;
    }
    // The code is padded to two upper-case hex digits, so 10 would read 0A. The item's data is the
    // code itself, which SelectedBaudCode() then returns unchanged.
    AddItemAsRead(box,
                  Translate(QT_TRANSLATE_NOOP("ValueAsRead", "代码 %1（未知）"))
                      .arg(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper()),
                  code);
}

std::optional<uint8_t> SelectedBaudCode(const QComboBox* box) {
    // Without this test the missing data would convert to 0 and pass for a chosen code 0.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return static_cast<uint8_t>(box->currentData().toInt());
}

void FillModeList(QComboBox* box, int count) {
    box->clear();
    for (int mode = 0; mode < count; ++mode)
        box->addItem(InputModeName(mode), mode);
    box->setCurrentIndex(0);
}

void ShowMode(QComboBox* box, int mode, int listed) {
    DropItemsAfter(box, listed);
    if (mode < listed) {
        box->setCurrentIndex(mode);
        return;
    }
    // A mode with a name that this list leaves out shows that name, and one without a name shows
    // its number. With 5 items listed, mode 3 selects index 3, while mode 5 is appended at index
    // 5.
    const QString name = InputModeName(mode);
    AddItemAsRead(box,
                  name.isEmpty()
                      ? Translate(QT_TRANSLATE_NOOP("ValueAsRead", "模式 %1（未知）")).arg(mode)
                      : Translate(QT_TRANSLATE_NOOP("ValueAsRead", "%1（未列出）")).arg(name),
                  mode);
}

int SelectedMode(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return static_cast<int>(InputModeFromIndex(-1));
    return box->currentData().toInt();
}

void FillPlayList(QComboBox* box, int mode) {
    box->clear();
    for (PlayControl play : PlayItemsForMode(mode))
        box->addItem(PlayControlName(play), static_cast<int>(play));
    box->setCurrentIndex(0);
}

void ShowPlayBits(QComboBox* box, uint8_t bits) {
    // Bit 0 Preempt, bit 1 NoSample, as the block stores them.
    const PlayControl play = bits == 0   ? PlayControl::Queue
                             : bits == 1 ? PlayControl::Preempt
                                         : PlayControl::NoSample;
    if (bits != kBothPlayBits) {
        // The item is looked up by its data, since its position depends on the mode the list was
        // filled for.
        if (const int index = box->findData(static_cast<int>(play)); index >= 0) {
            box->setCurrentIndex(index);
            return;
        }
        AddItemAsRead(
            box,
            Translate(QT_TRANSLATE_NOOP("ValueAsRead", "%1（未列出）")).arg(PlayControlName(play)),
            static_cast<int>(play));
        return;
    }
    AddItemAsRead(box, Translate(QT_TRANSLATE_NOOP("ValueAsRead", "抢先+不采样（未知）")),
                  kBothPlayBits);
}

// `mode` must be the one the list was filled for, because its item count separates listed items
// from an appended one. With 3 items listed, index 3 is the appended one and is read from its
// data; -1 goes to PlayControlFromSelection() like a listed index.
PlayChoice SelectedPlay(const QComboBox* box, int mode) {
    const int index = box->currentIndex();
    const auto listed = static_cast<int>(PlayItemsForMode(mode).size());
    if (index < listed)
        return {PlayControlFromSelection(mode, index), false};
    const int value = box->currentData().toInt();
    // Queue only fills the field here: the true beside it tells the caller to keep the bits read.
    if (value == kBothPlayBits)
        return {PlayControl::Queue, true};
    return {static_cast<PlayControl>(value), false};
}
