#include "controls/skin_button.h"

#include "controls/resource_icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr std::array<QPoint, 2> kPressShifts{QPoint(1, 1), QPoint(0, 2)};

// Palette roles of the six state colours, by index.
constexpr std::array<QPalette::ColorRole, 6> kStateRoles{
    QPalette::Button,     QPalette::ButtonText, QPalette::Button,
    QPalette::ButtonText, QPalette::Button,     QPalette::ButtonText,
};

// The size of an icon: the largest it offers, provided it has pixels there.
bool ReadIconSize(ButtonIcon& slot) {
    const QList<QSize> sizes = slot.icon.availableSizes();
    if (sizes.isEmpty())
        return false;
    const QSize largest = *std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    if (largest.isEmpty() || slot.icon.pixmap(largest).isNull())
        return false;
    slot.width = static_cast<std::uint32_t>(largest.width());
    slot.height = static_cast<std::uint32_t>(largest.height());
    return true;
}

} // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent) {
    // Moves with no button held must reach the button for the flat look's hover.
    setMouseTracking(true);
    // Connected before anyone else can connect, so the button's own handling runs first.
    connect(this, &QAbstractButton::clicked, this, &CSkinButton::OnClicked);
    SetPressShift(SHIFT_DIAGONAL, false);
    ResetStateColors(false);
}

int CSkinButton::LoadIconPair(unsigned idIn, int cxIn, int cyIn, unsigned idOut, int cxOut,
                              int cyOut) {
    const QIcon in(RenderResourceIcon(idIn, cxIn, cyIn));
    if (idOut == 0)
        return SetIconPair(in);
    return SetIconPair(in, QIcon(RenderResourceIcon(idOut, cxOut, cyOut)));
}

int CSkinButton::SetIconPair(const QIcon& in, const QIcon& out) {
    ReleaseImages();
    const std::array<const QIcon*, 2> icons{&in, &out};
    for (std::size_t slot = 0; slot < icons.size() && !icons[slot]->isNull(); ++slot) {
        m_iconPair[slot].icon = *icons[slot];
        if (!ReadIconSize(m_iconPair[slot])) {
            ReleaseImages();
            return SKIN_BAD_ICON;
        }
    }
    update();
    return SKIN_OK;
}

int CSkinButton::SetFlatLook(bool flat, bool repaint) {
    m_bFlatLook = flat;
    // Hover is tracked and ended only in the flat look; a lit state would otherwise stay.
    if (!flat)
        m_bHovering = false;
    if (repaint)
        update();
    return SKIN_OK;
}

void CSkinButton::SetSeeThrough(bool repaint) {
    m_bSeeThrough = true;
    m_backCopy = QPixmap();
    if (repaint)
        update();
}

int CSkinButton::SetPressShift(std::uint8_t style, bool repaint) {
    if (style >= kPressShifts.size())
        return SKIN_BAD_SHIFT;
    m_ptPressShift = kPressShifts[style];
    if (repaint)
        update();
    return SKIN_OK;
}

int CSkinButton::SetCheckState(int state, bool repaint) {
    if (!isCheckable())
        return SKIN_OK;
    m_nCheckState = state != 0 ? 1 : 0;
    // Keeps isChecked() in step; setChecked comes back here through checkStateSet.
    if (isChecked() != (m_nCheckState != 0))
        setChecked(m_nCheckState != 0);
    if (repaint)
        update();
    return SKIN_OK;
}

int CSkinButton::ResetStateColors(bool repaint) {
    for (std::size_t i = 0; i < m_crState.size(); ++i)
        m_crState[i] = SysColor(kStateRoles[i]);
    if (repaint)
        update();
    return SKIN_OK;
}

void CSkinButton::ReleaseImages() {
    m_iconPair = {};
}

void CSkinButton::EndHover() {
    if (m_bFlatLook && m_bHovering) {
        m_bHovering = false;
        update();
    }
}

QColor CSkinButton::SysColor(QPalette::ColorRole role) const {
    // System colours do not follow the window's activation or the button's enabled state.
    return palette().color(QPalette::Active, role);
}

bool CSkinButton::event(QEvent* event) {
    const bool result = QPushButton::event(event);
    switch (event->type()) {
    case QEvent::Leave:
    case QEvent::FocusOut:
    case QEvent::WindowBlocked: // a modal window took the input: the pointer's mode ends
        EndHover();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            EndHover();
        break;
    case QEvent::EnabledChange:
        // Only when this button itself is disabled, not when a parent is.
        if (!isEnabled() && testAttribute(Qt::WA_ForceDisabled)) {
            MoveFocusOnDisable();
            EndHover();
        }
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        // The stored copy shows the old colours; take it again at the next paint.
        m_backCopy = QPixmap();
        ResetStateColors(true);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        m_backCopy = QPixmap(); // it shows another place, or does not cover the button
        break;
    default:
        break;
    }
    return result;
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    TrackHover(event->position().toPoint(), event->buttons().testFlag(Qt::LeftButton));
}

void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other, so it gives a click.
    mousePressEvent(event);
}

bool CSkinButton::hitButton(const QPoint& pos) const {
    // The button paints its whole rectangle, so all of it takes clicks.
    return rect().contains(pos);
}

void CSkinButton::nextCheckState() {
    if (!isCheckable())
        return;
    m_nCheckState = m_nCheckState == 0 ? 1 : 0;
    setChecked(m_nCheckState != 0);
    update();
}

void CSkinButton::checkStateSet() {
    SetCheckState(isChecked() ? 1 : 0, true);
}

void CSkinButton::TrackHover(QPoint pos, bool leftHeld) {
    // With the left button held, a button that is not lit does not light up.
    if ((leftHeld && !m_bHovering) || !m_bFlatLook)
        return;
    const bool active = m_bHoverWhenInactive || QApplication::activeWindow() != nullptr;
    if (!rect().contains(pos) || !active) {
        EndHover();
        return;
    }
    if (!m_bHovering) {
        m_bHovering = true;
        update();
    }
}

void CSkinButton::OnClicked() {
    setFocus(Qt::OtherFocusReason);
}

void CSkinButton::MoveFocusOnDisable() {
    // The next control in tab order that takes the focus by Tab, wrapping round; else the parent.
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
        if (next->window() == window() && !next->isWindow() && next->isVisible() &&
            next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}
