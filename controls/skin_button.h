#pragma once
// A push button that paints itself: a 3-D frame or a flat look that lights up under the
// pointer, an optional icon beside the text, pressed, focused and disabled looks, and either
// a colour fill or a stored copy of the parent's pixels behind itself.
//
// Qt keeps two of the button's states itself, so no copies are held here: check mode is the
// checkable property (setCheckable) and the default-button state is QPushButton's default
// property (setDefault, or a dialog's auto-default while the button has the focus).

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <array>
#include <cstdint>

class QPainter;

struct ButtonIcon {
    QIcon icon;              // null when the slot is empty
    std::uint32_t width = 0; // pixels
    std::uint32_t height = 0;
};

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int SKIN_OK = 0;
    static constexpr int SKIN_BAD_ICON = 1;  // an icon's size or pixels cannot be read
    static constexpr int SKIN_BAD_SHIFT = 6; // pressed offset style other than the two below

    static constexpr std::uint8_t SHIFT_DIAGONAL = 0; // pressed offset (1, 1)
    static constexpr std::uint8_t SHIFT_DOWN = 1;     // pressed offset (0, 2)

    // The six state colours: background and text, in (hovered or pressed), out (at rest),
    // and focused.
    enum StateColor { BackIn = 0, TextIn, BackOut, TextOut, BackFocus, TextFocus, StateColorCount };

    explicit CSkinButton(QWidget* parent = nullptr);

    // Loads ":/icons/<id>.svg" (or .png) rendered at cx × cy; idOut 0 means no out icon.
    // A missing resource leaves that slot empty. Returns the result of SetIconPair.
    int LoadIconPair(unsigned idIn, int cxIn, int cyIn, unsigned idOut, int cxOut, int cyOut);

    // Slot 0 (in: hovered or pressed) and slot 1 (out: at rest). A null in icon leaves the
    // button without an image. An icon's size is the largest it offers; an icon offering none,
    // or no pixels at it, gives SKIN_BAD_ICON with both slots emptied and no repaint.
    int SetIconPair(const QIcon& in, const QIcon& out = QIcon());

    int SetFlatLook(bool flat, bool repaint);
    // Turns the copy of the parent's pixels on and discards the stored one.
    void SetSeeThrough(bool repaint);
    int SetPressShift(std::uint8_t style, bool repaint);
    // Check mode only: 1 for any non-zero state, else 0. Outside check mode nothing happens.
    int SetCheckState(int state, bool repaint);
    int GetCheckState() const { return m_nCheckState; }
    // The six state colours back to the palette's button face and button text.
    int ResetStateColors(bool repaint);
    // Empties both icon slots.
    void ReleaseImages();
    void EndHover();

    // Where the caption is laid out, word-wrapped and centred: the button less the image
    // and its gap when the button has both.
    QRect CaptionArea() const;

protected:
    // The drawing steps, run in this order by paintEvent.
    virtual void PaintBackground(QPainter& painter, QRect& work);
    virtual void PaintFrame(QPainter& painter, const QRect& work);
    virtual void PaintIcon(QPainter& painter, bool hasCaption, const QRect& item, QRect& caption,
                           bool pressed, bool disabled);
    virtual void PaintCaption(QPainter& painter, const QString& text, const QRect& item,
                              QRect caption, bool pressed, bool disabled);
    void ComputeImageRect(bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                          std::uint32_t width, std::uint32_t height, QRect& image) const;
    void CopyParentBackground(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void checkStateSet() override;

    QPoint m_ptImageGap{3, 3}; // x: image distance from the left edge
    QPoint m_ptPressShift{1, 1};
    bool m_bFlatLook = true;
    bool m_bHovering = false;
    bool m_bSeeThrough = false;
    bool m_bDrawPressed = false;
    bool m_bDrawFocused = false;
    bool m_bDrawDisabled = false;
    bool m_bHoverFrame = true;
    bool m_bFocusWhenFlat = false;
    std::array<QColor, StateColorCount> m_crState;
    QPixmap m_backCopy; // the parent's pixels under the button; null until taken
    bool m_bHoverWhenInactive = true;
    int m_nCheckState = 0;
    std::array<ButtonIcon, 2> m_iconPair;

private:
    // The in icon while hovered or pressed, else the out icon where there is one.
    const ButtonIcon& ShownIcon(bool inState) const;
    QColor SysColor(QPalette::ColorRole role) const;
    void TrackHover(QPoint pos, bool leftHeld);
    void OnClicked();
    void MoveFocusOnDisable();
};
