/*
 * Fills the settings dialogs' combo boxes and reads or restores their selections. Rates are
 * recognised by item text and modes by index; each play item also carries its value, so that it
 * can be found again after a refill has moved it.
 */
#include "settings/combo_lists.h"

#include "settings/choice_texts.h"

#include <QComboBox>
#include <QSize>

#include <algorithm>

namespace {

constexpr int kBaudItemHeight = 15;

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void FillBaudList(QComboBox* box) {
    box->clear();
    for (const BaudEntry& entry : kBaudTable) {
        box->addItem(ToQString(entry.text));
        // A size hint replaces the whole item size, so the width is measured along with the fixed
        // height.
        const QSize item(box->fontMetrics().horizontalAdvance(box->itemText(box->count() - 1)),
                         kBaudItemHeight);
        box->setItemData(box->count() - 1, item, Qt::SizeHintRole);
    }
    box->setCurrentIndex(1);
}

std::optional<uint8_t> SelectedBaudCode(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return std::nullopt;
    return BaudCodeFromText(box->itemText(box->currentIndex()).toStdString());
}

void FillModeList(QComboBox* box, int count) {
    // Items are appended without a clear, so a second call on the same box would double the list.
    for (int mode = 0; mode < count; ++mode)
        box->addItem(InputModeName(mode));
    box->setCurrentIndex(0);
}

void SelectIndexOrNone(QComboBox* box, int index) {
    box->setCurrentIndex(index < box->count() ? index : -1);
}

void FillPlayList(QComboBox* box, int modeIndex) {
    box->clear();
    for (PlayControl play : PlayItemsForMode(modeIndex))
        box->addItem(PlayControlName(play), QVariant::fromValue(play));
    box->setCurrentIndex(0);
}

void RefillPlayListKeeping(QComboBox* box, int modeIndex) {
    // Read before the refill, which clears the box and its data.
    const PlayControl play =
        box->currentIndex() < 0 ? PlayControl::Queue : box->currentData().value<PlayControl>();
    FillPlayList(box, modeIndex);
    SelectPlayControl(box, play);
}

void SelectPlayControl(QComboBox* box, PlayControl play) {
    // findData gives -1 for a missing value, which max turns into item 0.
    box->setCurrentIndex(std::max(0, box->findData(QVariant::fromValue(play))));
}
