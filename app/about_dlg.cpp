/*
 * Requests the icon at the size the template gave its label, and ends the dialog with IDOK when
 * the default button is clicked.
 */
#include "app/about_dlg.h"

#include "res/dialog_100.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent) : TemplateDialog(kDialog100, parent) {
    QLabel* picture = Text(IDC_ABOUT_ICON);
    picture->setPixmap(icon.pixmap(picture->size()));
    QPushButton* ok = Button(IDC_ABOUT_OK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
}
