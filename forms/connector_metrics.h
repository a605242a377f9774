// Form boxes: the connector-button metrics that query boxes and script
// buttons share. They are measured once, from the system font, the first
// time they are asked for.
#pragma once

// A quarter of the system font's line height (height plus external
// leading, integer division); 0 until measured.
extern int g_qbeConnectorMargin;
// The system font's line height plus twice the margin.
extern int g_qbeConnectorHeight;

// The metrics, measured first when they are still 0.
int docGetConnectorButtonHeight();
int docGetConnectorButtonMargin();
