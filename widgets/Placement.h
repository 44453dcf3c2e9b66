#pragma once

#include <QString>

class QLabel;
class QWidget;

// Controls at their designed pixel places. A control whose text needs more
// room than designed (Korean in a wider font) grows, staying centred on its
// designed line; growLeft keeps its right edge, so that a caption still ends
// where its field begins.
void placeGrown(QWidget* w, int left, int top, int width, int height, bool growLeft);

// A right-aligned caption that grows leftwards.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width, int height);
