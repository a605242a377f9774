// Whether the program can print now, which Print and Print Preview are
// offered by: the application has a printer set up, or the machine has no
// printer at all and pages go to a PDF file that the print dialog offers.
#pragma once

bool fwHasPrinterSetUp();
