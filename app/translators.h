#pragma once
// The interface in the chosen language: the translators are installed on the application
// while the object lives.

#include "app/language.h"

#include <QTranslator>

class UiTranslation {
public:
    // English: our translation of the Chinese source texts. Chinese: Qt's own translation,
    // so that Qt's standard buttons and dialogs (file dialog, edit menus) speak Chinese too.
    // A translation that cannot be found leaves those texts in their source language.
    explicit UiTranslation(UiLanguage language);
    UiTranslation(const UiTranslation&) = delete;
    UiTranslation& operator=(const UiTranslation&) = delete;

    // Whether the translation this language needs was found and installed.
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator; // removes itself from the application when destroyed
    bool m_installed = false;
};
