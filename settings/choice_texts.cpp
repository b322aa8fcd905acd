/*
 * Turns mode numbers and play controls into display text. The tables hold source texts that are
 * only marked for translation; the lookup happens at each call, so a text follows the translator
 * installed at that moment. Marking and lookup must name the same context, or the source text
 * comes back untranslated.
 */
#include "settings/choice_texts.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

// By mode number.
constexpr std::array<const char*, kUnifiedModeCount> kModeTexts{
    QT_TRANSLATE_NOOP("InputMode", "闭合播放一次"),
    QT_TRANSLATE_NOOP("InputMode", "闭合循环播放"),
    QT_TRANSLATE_NOOP("InputMode", "断开播放一次"),
    QT_TRANSLATE_NOOP("InputMode", "断开循环播放"),
    QT_TRANSLATE_NOOP("InputMode", "触点变化播放一次"),
    QT_TRANSLATE_NOOP("InputMode", "触点变化播放两段"),
    QT_TRANSLATE_NOOP("InputMode", "多路循环播放"),
    QT_TRANSLATE_NOOP("InputMode", "二进制方式高位有效"),
    QT_TRANSLATE_NOOP("InputMode", "二进制方式低位有效"),
    QT_TRANSLATE_NOOP("InputMode", "BCD码高电平"),
    QT_TRANSLATE_NOOP("InputMode", "BCD码低电平"),
    QT_TRANSLATE_NOOP("InputMode", "7段码高电平"),
    QT_TRANSLATE_NOOP("InputMode", "7段码低电平"),
    QT_TRANSLATE_NOOP("InputMode", "格雷码正"),
    QT_TRANSLATE_NOOP("InputMode", "格雷码负"),
};

struct PlayControlEntry {
    PlayControl play;
    const char* text;
};

constexpr std::array<PlayControlEntry, 3> kPlayTexts{{
    {PlayControl::Queue, QT_TRANSLATE_NOOP("PlayControl", "队列播放")},
    {PlayControl::Preempt, QT_TRANSLATE_NOOP("PlayControl", "抢先播放")},
    {PlayControl::NoSample, QT_TRANSLATE_NOOP("PlayControl", "播放不采样")},
}};

} // namespace

QString InputModeName(int mode) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (mode < 0 || mode >= kUnifiedModeCount)
        return {};
    return QCoreApplication::translate("InputMode", kModeTexts[static_cast<std::size_t>(mode)]);
}

QString PlayControlName(PlayControl play) {
    // The search goes by the `play` member, not by position, so the table's order may differ from
    // the enumerators'.
    const auto entry = std::ranges::find(kPlayTexts, play, &PlayControlEntry::play);
    return entry == kPlayTexts.end() ? QString()
                                     : QCoreApplication::translate("PlayControl", entry->text);
}
