#pragma once
// A drop-down combo box as the templates have it: with an edit field, Enter never adds the
// typed text and only an exact item match selects; a box that only offers its list takes
// no typing at all. A text longer than the box stays readable.

#include <QComboBox>

class TemplateCombo : public QComboBox {
    Q_OBJECT
public:
    enum class Typing { Field, ListOnly };
    TemplateCombo(QWidget* parent, bool sorted, Typing typing = Typing::Field);

    // Whether the field shows the current text whole.
    bool ShowsWholeText() const;

protected:
    // The list opens at least as wide as its longest item.
    void showPopup() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The field shows the text from its start, and a cut text is the tooltip.
    void ShowTextStart();
    void TrackTypedText(const QString& text);
};
