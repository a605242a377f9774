// The command table and the rule it makes.
#include "app/command_table.h"

#include "platform/framework/cmd_ui.h"

namespace {

constexpr CommandWork U = CMD_UNBUILT;

// By submenu, in the order the menus show them; then the commands that only
// toolbars and accelerators offer. A run (first, last) covers commands that
// work alike.
constexpr CommandRow kCommands[] = {
    // File (131, 145, 184)
    {57600, 57600, CMD_DIALOG},    // New Textbase: the new textbase's name
    {57601, 57601, CMD_DIALOG},    // Open
    {57602, 57602, CMD_CLOSE},     // Close (the textbase)
    {33219, 33219, CMD_STATE},     // Exclusive Textbase Access
    {32775, 32775, CMD_DIALOG},    // Change Indexing Mode: administration's dialog
    {32776, 32777, CMD_DIALOG},    // Use Different Password: Primary, Secondary
    {57609, 57609, CMD_WINDOW},    // Print Preview: the preview window
    {57607, 57607, CMD_DIALOG},    // Print: the print dialog
    {57606, 57606, CMD_DIALOG},    // Print Setup
    {32781, 32782, CMD_DIALOG},    // Import, Import Document: the files and the import options
    {32783, 32783, CMD_DIALOG},    // Export: the export options
    {32784, 32784, CMD_DIALOG},    // Write Report to File: the kind of file
    {57612, 57612, CMD_DIALOG},    // Send Report as Mail: the mail options
    {57616, 57631, CMD_WINDOW},    // the recent files: opens the textbase
    {57665, 57665, CMD_CLOSE},     // Exit
    // Help (133)
    {57667, 57667, CMD_WINDOW},    // Help Topics
    {33030, 33031, CMD_WINDOW},    // Home Page, Support Page (the browser)
    {32987, 32987, CMD_WINDOW},    // Knowledgebase (the browser)
    {57664, 57664, CMD_DIALOG},    // About
    {59697, 59697, CMD_DIALOG},    // About this Computer
    // Edit (134, 168, 173, 176, 148)
    {32785, 32785, CMD_DIALOG},    // Rich Text Editor (a rich-text box of an edit window)
    {57643, 57644, CMD_STATE},     // Undo, Redo
    {57634, 57635, CMD_STATE},     // Copy, Cut
    {57637, 57637, CMD_STATE},     // Paste
    {32786, 32786, CMD_STATE},     // Paste Entry
    {32787, 32787, CMD_STATE},     // Copy Record: the clipboard
    {32788, 32788, CMD_STATE},     // Copy Report: the clipboard
    {32918, 32918, CMD_STATE},     // Copy Special > Application 1: the clipboard
    {32963, 32963, CMD_STATE},     // Copy Special > Application 2: the clipboard
    {57642, 57642, CMD_STATE},     // Select All
    {32789, 32789, CMD_DIALOG},    // Go to Box
    {32790, 32790, CMD_DIALOG},    // Browse Choices: the index browser (query windows), the choices browser (edit windows)
    {32791, 32792, CMD_DIALOG},    // Replace, Find
    {32793, 32795, CMD_STATE},     // New, Delete, Select Entry
    {32796, 32796, CMD_STATE},     // Insert Current Date
    {32797, 32797, CMD_STATE},     // Insert Current Time
    {32798, 32798, CMD_DIALOG},    // Insert Series
    {33252, 33252, CMD_DIALOG},    // Browse Files
    {33067, 33067, CMD_WINDOW},    // Browse Thesaurus: the thesaurus browse window
    {32995, 32995, CMD_STATE},     // Insert Entry Mark
    {32997, 32997, CMD_STATE},     // Paste Here (designers' context menus)
    {32888, 32888, CMD_STATE},     // Delete (annotations): the selected ones
    // Records (135, 146)
    {32799, 32800, CMD_WINDOW},    // New Record, Edit Record: the edit window
    {32801, 32801, CMD_WINDOW},    // Edit Secondary Record: the secondary edit window
    {32802, 32802, CMD_SAVE},      // Save Record
    {32803, 32803, CMD_STATE},     // Duplicate Record
    {32804, 32804, CMD_STATE},     // Delete Record: asked, then the record leaves the set
    {32807, 32807, CMD_DIALOG},    // Select Record Skeleton: the designers' selection dialog
    {32808, 32808, CMD_WINDOW},    // Edit Record Skeleton: the skeleton window
    // Display (136, 142, 147, 157, 169, 232)
    {32809, 32809, CMD_STATE},     // Display Report: the report window formats the set (opening first)
    {32810, 32810, CMD_DIALOG},    // Sort Report
    {32811, 32811, CMD_WINDOW},    // Display Record
    {32812, 32812, CMD_WINDOW},    // Show Record Images: the image window
    {32813, 32814, CMD_STATE},     // Next and Previous Highlighted Term
    {32815, 32815, CMD_DIALOG},    // Select Forms (the designers' selection dialog)
    {32816, 32816, CMD_WINDOW},    // Design Form: the form designer
    {59652, 59655, CMD_STATE},     // First, Last, Next, Previous Record
    {32853, 32853, CMD_WINDOW},    // Textbase Information: its window
    {32989, 32989, CMD_STATE},     // Fit Window to Form
    {32919, 32920, CMD_DIALOG},    // Select Window Form, Select Report Printing Form
    {32971, 32971, CMD_CLOSE},     // Close Preview
    {32930, 32930, CMD_STATE},     // View Records (form designer)
    {32931, 32931, CMD_WINDOW},    // Preview (form designer): the preview window
    {32960, 32960, CMD_WINDOW},    // HTML Preview
    // Search (137, 141)
    {32817, 32819, CMD_WINDOW},    // Query Screen, Command Query, Saved Queries
    {32820, 32820, CMD_STATE},     // New Query
    {32821, 32821, CMD_STATE},     // Execute Query: a new current set in the results window
    {32822, 32822, CMD_STATE},     // Find All Records: a new current set
    {32823, 32823, CMD_DIALOG},    // Select Query Screen: the designers' selection dialog
    {32824, 32824, CMD_WINDOW},    // Design Query Screen: the query-screen designer
    {32825, 32825, CMD_STATE},     // Omit Record
    {32850, 32850, CMD_DIALOG},    // Add Query Box: the fields it searches
    {32851, 32852, CMD_STATE},     // Add Sets Box, Delete Box (query screen)
    {32857, 32857, CMD_STATE},     // Refresh (saved queries)
    // Sets (138)
    {32826, 32829, CMD_DIALOG},    // Load Set, Save Set, Save Set As, Refresh Sets: a set without a name,
                                   // or none to load or refresh, is asked about or said
    // Maintain (139)
    {32830, 32830, U},             // Deferred Updates (nothing to do)
    {32831, 32832, CMD_DIALOG},    // Rebuild a Field Index, Edit Textbase Structure: their dialogs
    {32833, 32833, U},             // known only to the help topics (4024): no menu, text or action
    {32834, 32835, CMD_DIALOG},    // Edit Lists > Substitution Lists, Validation Lists: the list selector
    {32836, 32836, CMD_DIALOG},    // Manage Textbase Elements: the object manager
    {32837, 32837, CMD_DIALOG},    // Manage Image Annotations: the table's dialog
    {32838, 32838, CMD_WINDOW},    // View Log File: the viewer, else the log window (17221 without a log)
    {32839, 32839, CMD_MESSAGE},   // Delete Log File: asks 16961 (17221 without a log)
    {33019, 33021, CMD_DIALOG},    // Default Forms, Query Screen, Record Skeleton
    {32854, 32855, CMD_DIALOG},    // Batch Modify, Batch Delete
    {33068, 33068, CMD_WINDOW},    // Maintain Thesaurus: the maintenance window
    {33069, 33069, CMD_DIALOG},    // Set Up Thesaurus
    // Window (140)
    {57649, 57649, CMD_STATE},     // Arrange Icons
    {57650, 57652, CMD_STATE},     // Cascade, Stacked, Side by Side
    {32841, 32841, CMD_CLOSE},     // Close (the window)
    {32842, 32842, CMD_STATE},     // Synchronize Windows
    {0xFF00, 0xFFFE, CMD_WINDOW},  // the list of open windows: brings one forward
    // View (155, 196)
    {59392, 59393, CMD_STATE},     // Toolbar, Status Bar
    {32946, 32946, CMD_STATE},     // Boundaries
    {33018, 33018, CMD_DIALOG},    // Grid Settings
    // Tools (183, 305, 171, 174, 177)
    {32977, 32977, CMD_DIALOG},    // Spell Check: the spelling dialog, then the totals
    {32991, 32991, CMD_DIALOG},    // Spell Check Setup
    {32779, 32779, CMD_DIALOG},    // Options
    {32780, 32780, CMD_DIALOG},    // Customize Toolbar > Current Window
    {32988, 32988, CMD_DIALOG},    // Customize Toolbar > Main
    {59711, 59712, CMD_DIALOG},    // Dead URL Link Checker, File Existence Checker: their options
    {33005, 33005, CMD_DIALOG},    // Box Properties
    {33037, 33041, CMD_STATE},     // Align Boxes
    {32943, 32943, CMD_DIALOG},    // Tab Order
    {32944, 32944, CMD_DIALOG},    // Form Properties
    {32967, 32967, CMD_DIALOG},    // Screen Properties (menu screen designer): the form properties sheet
    {33029, 33029, CMD_DIALOG},    // Screen Properties (query screen designer)
    {33050, 33050, CMD_DIALOG},    // Form Script: the Form Script dialog
    {33051, 33051, CMD_DIALOG},    // Screen Script (the query-screen and menu-screen designers)
    // Menu Screens (186)
    {32979, 32979, CMD_WINDOW},    // Display Current: the start-up menu screen
    {32847, 32847, CMD_DIALOG},    // Select: the personal menu screen
    {32848, 32848, CMD_WINDOW},    // Design: the menu-screen designer
    // Manage Textbases (187)
    {33217, 33217, CMD_DIALOG},    // Clear Textbase Record Locks: the textbase
    {32861, 32861, CMD_DIALOG},    // Copy Textbase: the names
    {32772, 32773, CMD_DIALOG},    // Rename, Delete Textbase: the names
    {32774, 32774, CMD_DIALOG},    // Upgrade Textbase: the textbase the open stored
    {32843, 32844, CMD_DIALOG},    // Dump Textbase, Load New Textbase: the files
    {33216, 33216, CMD_DIALOG},    // Analyze Textbase: the files
    {32980, 32980, CMD_DIALOG},    // Check Textbase: the file, the options
    {33056, 33056, CMD_DIALOG},    // Recover Textbase: the textbase
    {32846, 32846, CMD_DIALOG},    // View Check Textbase Report File: the file
    {33228, 33228, CMD_WINDOW},    // List Textbases: a server's textbases in the list window
    {32859, 32859, CMD_DIALOG},    // Dump Textbase File(s): the choice, the files
    {32860, 32860, CMD_DIALOG},    // Dump Textbase States
    {33214, 33214, CMD_MESSAGE},   // Undocumented SQL Function: 18108
    {33225, 33225, CMD_DIALOG},    // Select SQL Instance: the instance dialog
    // Applications (197)
    {33008, 33017, CMD_WINDOW},    // the textbase's HTML applications: their windows
    // Images, Thumbnail and Annotations (143, 144, 149, 150)
    {32867, 32868, CMD_STATE},     // Next Image, Previous Image
    {32869, 32869, CMD_DIALOG},    // Jump to Image
    {32870, 32872, CMD_STATE},     // Zoom In, Zoom Out, Fit to Window
    {32873, 32873, CMD_STATE},     // Show Annotations: the preference and the item's text
    {32874, 32874, CMD_WINDOW},    // Annotate Current Image: the annotation editor
    {32875, 32875, CMD_MESSAGE},   // Remove All Annotations: asked first
    {32876, 32880, CMD_STATE},     // Rotate 0 .. Rotate 270, Invert Colors
    {32881, 32881, CMD_STATE},     // Scale to Gray: the preference and its check mark
    {32882, 32883, CMD_STATE},     // Despeckle, Deskew
    {32884, 32884, CMD_WINDOW},    // Thumbnail: the thumbnail window
    {32885, 32885, CMD_WINDOW},    // Show Selected Image: the image window
    {32886, 32886, CMD_DIALOG},    // Set Rows and Columns
    {32892, 32892, CMD_SAVE},      // Save Annotation (a new file asks its name)
    {32893, 32893, CMD_STATE},     // Select (the annotation tool)
    {32905, 32905, CMD_STATE},     // Show Annotations Toolbox: the toolbox shown or hidden
    {33036, 33036, CMD_DIALOG},    // Annotation Properties
    {59662, 59673, CMD_STATE},     // the annotation tools
    {32916, 32917, CMD_STATE},     // Rotate Right, Rotate Left
    // Record Skeletons (163)
    {32862, 32862, CMD_DIALOG},    // Open Skeleton (the object selection dialog)
    {32863, 32863, CMD_SAVE},      // Save Skeleton (an untitled one asks its name)
    {32864, 32865, CMD_DIALOG},    // Save Skeleton As, Print Skeleton
    {33054, 33054, CMD_CLOSE},     // Close Skeleton Editor
    // Form Operations, Screen Operations, Menu Operations (167, 172, 175)
    {32921, 32921, CMD_DIALOG},    // Open Form
    {32922, 32922, CMD_SAVE},      // Save Form (an untitled one asks its name)
    {32923, 32923, CMD_DIALOG},    // Save Form As
    {32924, 32924, CMD_DIALOG},    // Print Definition (form): the print dialog
    {33218, 33218, CMD_DIALOG},    // Export Editing Form to HTML
    {33052, 33052, CMD_CLOSE},     // Close Form Designer
    {33053, 33053, CMD_CLOSE},     // Close Query Screen Designer
    {32950, 32950, CMD_DIALOG},    // Open Query Screen
    {32951, 32951, CMD_SAVE},      // Save Query Screen (an untitled one asks its name)
    {32952, 32952, CMD_DIALOG},    // Save Query Screen As
    {32953, 32953, CMD_DIALOG},    // Print Definition (query screen): the print dialog
    {32947, 32947, CMD_DIALOG},    // Export Query Screen to HTML
    {32955, 32955, CMD_DIALOG},    // Open Menu Screen
    {32956, 32956, CMD_SAVE},      // Save Menu Screen (an untitled one asks its file)
    {32957, 32957, CMD_DIALOG},    // Save Menu Screen As
    {32958, 32958, CMD_DIALOG},    // Print Definition (menu screen): the print dialog
    {32959, 32959, CMD_DIALOG},    // Export Menu Screen to HTML
    {33055, 33055, CMD_CLOSE},     // Close Menu Screen Designer
    // Report Options (170)
    {32932, 32932, CMD_DIALOG},    // Compulsory Sort
    {32934, 32934, CMD_DIALOG},    // Headers and Footers
    {32935, 32935, CMD_DIALOG},    // Set Up Page
    {32936, 32937, CMD_STATE},     // Show Margin Area, Work in Margin Area
    // the designers' Add and Select All
    {32926, 32926, CMD_STATE},     // Add Form Box
    {32928, 32929, CMD_STATE},     // Delete Box, Select All Boxes
    {32949, 32949, CMD_STATE},     // Add Sets Box
    {32961, 32961, CMD_STATE},     // Add Query Box
    {32962, 32962, CMD_STATE},     // Add Textbase Box
    {32964, 32964, CMD_STATE},     // Add Text Box
    {32998, 33001, CMD_STATE},     // Add Rich Text Box .. Select Link Field Boxes
    {33022, 33022, CMD_STATE},     // Select Query Boxes
    {33023, 33023, CMD_STATE},     // Select Text Boxes
    {33024, 33024, CMD_STATE},     // Select Sets Boxes
    {33025, 33025, CMD_STATE},     // Select Form Boxes
    {33027, 33027, CMD_STATE},     // Select Textbase Boxes
    {33032, 33035, CMD_STATE},     // Add Picture Box, Script Button, Select Pictures, Script Buttons
    {33042, 33044, CMD_STATE},     // Left, Right, Center Justify Box Text
    {33047, 33048, CMD_STATE},     // Add and Select Menu Screen Boxes
    {33078, 33079, CMD_STATE},     // Add and Select Script Input Boxes
    // Web windows (227)
    {33073, 33075, CMD_STATE},     // Back, Forward, Stop
    {33081, 33081, CMD_STATE},     // Reload
    {33082, 33082, U},             // View Browser Source: no action
    {33084, 33084, CMD_STATE},     // Catalog Current Web Page: the window's script control
    // Only on toolbars and accelerators
    {32768, 32768, U},             // Esc in an embedded item
    {32915, 32915, CMD_WINDOW},    // Help on This Window
    {33045, 33046, CMD_STATE},     // Page View Up, Down
    {33064, 33065, CMD_STATE},     // Page View Home, End
    {33066, 33066, CMD_STATE},     // Stop Report Formatting
    {57603, 57603, CMD_SAVE},      // Save (the edit windows' and the skeleton editor's)
    {57669, 57669, CMD_STATE},     // Context Help: the help pointer
};

}  // namespace

std::span<const CommandRow> fwCommandTable() { return kCommands; }

const CommandRow* fwFindCommand(UINT id) {
  for (const CommandRow& row : kCommands)
    if (row.first <= id && id <= row.last) return &row;
  return nullptr;
}

bool fwCommandBuilt(UINT id) {
  const CommandRow* row = fwFindCommand(id);
  return !row || row->work != CMD_UNBUILT;
}

void fwInstallCommandRule(bool install) {
  framework::SetCommandRule(install ? framework::CommandRule(fwCommandBuilt) : framework::CommandRule());
}
