#include "app/window_placement.h"

#include <algorithm>
#include <array>

namespace {

// Smaller than this a log window is of no use.
constexpr QSize kSmallest{320, 200};

// The room on each side of the owner, in the order they are tried.
std::array<QRect, 4> Rooms(const QRect& owner, const QRect& available, int gap) {
    const QRect& inside = available;
    return {{
        QRect(QPoint(owner.right() + 1 + gap, inside.top()), inside.bottomRight()),
        QRect(inside.topLeft(), QPoint(owner.left() - 1 - gap, inside.bottom())),
        QRect(QPoint(inside.left(), owner.bottom() + 1 + gap), inside.bottomRight()),
        QRect(inside.topLeft(), QPoint(inside.right(), owner.top() - 1 - gap)),
    }};
}

// The window in `room`, as near the owner's top or left edge as the room allows.
QRect Inside(const QRect& room, const QSize& size, const QRect& owner, bool beside) {
    const QSize fitted = size.boundedTo(room.size());
    QPoint at = beside ? QPoint(room.left(), owner.top()) : QPoint(owner.left(), room.top());
    if (beside && room.right() < owner.left())
        at.setX(room.right() + 1 - fitted.width());
    if (!beside && room.bottom() < owner.top())
        at.setY(room.bottom() + 1 - fitted.height());
    at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - fitted.width()));
    at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - fitted.height()));
    return {at, fitted};
}

} // namespace

QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& available, int gap) {
    const std::array<QRect, 4> rooms = Rooms(owner, available, gap);
    for (std::size_t side = 0; side < rooms.size(); ++side) {
        if (rooms[side].width() >= size.width() && rooms[side].height() >= size.height())
            return Inside(rooms[side], size, owner, side < 2);
    }
    std::size_t best = 0;
    for (std::size_t side = 1; side < rooms.size(); ++side) {
        const QSize room = rooms[side].size().boundedTo(size);
        const QSize bestRoom = rooms[best].size().boundedTo(size);
        if (rooms[side].isValid() &&
            (!rooms[best].isValid() ||
             room.width() * room.height() > bestRoom.width() * bestRoom.height()))
            best = side;
    }
    const QRect room = rooms[best];
    if (room.isValid() && room.width() >= kSmallest.width() && room.height() >= kSmallest.height())
        return Inside(room, size, owner, best < 2);
    // No side has room: on the screen, at its bottom right.
    const QSize fitted = size.boundedTo(available.size());
    return {available.bottomRight() - QPoint(fitted.width() - 1, fitted.height() - 1), fitted};
}
