#pragma once
// "宋体" 9 pt, the face every template asks for, mapped to an installed Song face.

#include <QFont>

QFont DialogFont();
