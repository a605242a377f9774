// Form boxes: the connector-button metrics that query boxes and script
// buttons share, and the words the connector buttons show. They are
// measured from the system's general font the first time they are asked
// for, and again (forced) after Tools > Options and whenever the program
// reads its settings.
#pragma once

#include <cstdint>

// The string ids of the connector words, by connector (0 AND, 1 OR, 2 NOT).
extern const uint16_t g_qbeConnectorCaptionIds[3];
// A quarter of the system font's line height (height plus external
// leading, integer division); 0 until measured.
extern int g_qbeConnectorMargin;
// The system font's line height plus twice the margin.
extern int g_qbeConnectorHeight;
// The widest connector word in the system font, plus twice the margin and 2.
extern int g_qbeConnectorWidth;

// Measures the metrics: always when `force`, else only while they are
// still 0. Nothing without a graphical application.
void frmComputeConnectorButtonMetrics(bool force);

// The metrics, measured first when they are still 0.
int docGetConnectorButtonHeight();
int docGetConnectorButtonMargin();
int docGetConnectorButtonWidth();
