#pragma once
// A drop-down combo box with edit field as the templates have it: Enter never adds the typed
// text, only an exact item match selects, and a text longer than the box stays readable.

#include <QComboBox>

class TemplateCombo : public QComboBox {
    Q_OBJECT
public:
    TemplateCombo(QWidget* parent, bool sorted);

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
