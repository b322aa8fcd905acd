#pragma once
// The installed faces of the dialog font, best first: those for Latin runs, then those that
// stand in for "宋体", the face every template asks for.

#include <QStringList>

QStringList LatinFaces();
QStringList SongFaces();
