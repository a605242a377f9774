// The menus of every window kind against the command table as it stands in
// the design (transcribed here on its own, apart from the resources the
// program reads, so that a slip in one shows), and what the frame changes
// in them at run time: checks and two-state texts shared by every bar,
// script items, the Applications popup, context menus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMenu>
#include <memory>

#include "app/frames/context_menus.h"
#include "app/frames/menu_bars.h"
#include "app/frames/menu_resources.h"
#include "platform/framework/command_items.h"

namespace {

using ::testing::ElementsAreArray;

// The popups in the design's notation: `57600 "&New Textbase...\tCtrl+N"`,
// `separator`, `32776 "&Use Different Password" > "Primary &Textbase..."`,
// `"Copy &Special" > separator`.
struct ExpectedSubmenu {
  // Captions cannot identify a popup: "&Display" alone belongs to 136, 142, 147, 157, 169, 227 and
  // 232. Lookups and failure traces therefore go by this number.
  UINT id;
  // The popup title as Qt holds it, with the ampersand that marks the access key, so a moved
  // ampersand fails the comparison as a changed word would.
  const char* caption;
  // Split cuts at every "; " without looking at the quotes, so a caption holding a semicolon
  // followed by a space would fall into two items and could not match.
  const char* items;  // "; " between items
};

// Each row's literals are joined into one string, so every piece but the last must end in "; " or
// two items run together. They are raw strings: \t stays a backslash and a t, which is the form
// Quoted produces. The ~ delimiter is needed because captions such as "Application (&1)" contain a
// parenthesis followed by a quote, which would end a plain raw string early. One command may
// appear in several popups under different captions, as 32777 does in 131 and 145, so items are
// compared per popup.
const ExpectedSubmenu kSubmenus[] = {
    {131, "&File",
     R"~(57600 "&New Textbase...\tCtrl+N"; 57601 "&Open...\tCtrl+O"; 57602 "&Close\tCtrl+W"; separator; )~"
     R"~(33219 "Exclusive &Textbase Access"; 32776 "&Use Different Password" > "Primary &Textbase..."; )~"
     R"~(32777 "&Use Different Password" > "&Secondary Textbase..."; separator; 57609 "Print Pre&view"; )~"
     R"~(57607 "&Print...\tCtrl+P"; 57606 "P&rint Setup..."; separator; 32781 "&Import..."; )~"
     R"~(32782 "Import &Document..."; 32783 "&Export..."; 32784 "&Write Report to File..."; )~"
     R"~(57612 "Send Report as M&ail..."; separator; 57616 "Recent File"; separator; )~"
     R"~(57665 "E&xit\tAlt+F4")~"},
    {133, "&Help",
     R"~(57667 "&Help Topics\tF1"; separator; 33030 "Trellic on the &Web" > "&Home Page"; )~"
     R"~(33031 "Trellic on the &Web" > "&Support Page"; 32987 "Trellic on the &Web" > "&Knowledgebase"; )~"
     R"~(separator; 57664 "&About Folivar"; 59697 "About this &Computer System")~"},
    {134, "&Edit",
     R"~(32785 "Rich Text &Editor...\tCtrl+E"; separator; 57643 "&Undo\tCtrl+Z"; 57644 "&Redo\tCtrl+Y"; )~"
     R"~(separator; 57635 "Cu&t\tCtrl+X"; 57634 "&Copy\tCtrl+C"; 57637 "&Paste\tCtrl+V"; )~"
     R"~(32786 "Paste Entr&y\tCtrl+Shift+V"; 32787 "Copy &Special" > "Rec&ord"; )~"
     R"~(32788 "Copy &Special" > "R&eport"; "Copy &Special" > separator; )~"
     R"~(32918 "Copy &Special" > "Application (&1)"; 32963 "Copy &Special" > "Application (&2)"; )~"
     R"~(separator; 57642 "Select &All\tCtrl+A"; separator; 32789 "&Go to Box..."; )~"
     R"~(32790 "Browse C&hoices...\tF3"; 33252 "&Browse Files...\tShift+F3"; separator; )~"
     R"~(32792 "&Find...\tCtrl+F"; 32791 "Rep&lace..."; separator; 32793 "Ne&w Entry\tF7"; )~"
     R"~(32995 "Insert Entry &Mark\tF11"; 32794 "&Delete Entry\tShift+F7"; )~"
     R"~(32795 "Select E&ntry\tCtrl+F7"; 32796 "&Insert" > "Current D&ate\tF4"; )~"
     R"~(32797 "&Insert" > "Current Ti&me\tShift+F4"; 32798 "&Insert" > "&Series...")~"},
    {230, "&Edit",
     R"~(57643 "&Undo\tCtrl+Z"; 57644 "&Redo\tCtrl+Y"; separator; 57635 "Cu&t\tCtrl+X"; )~"
     R"~(57634 "&Copy\tCtrl+C"; 57637 "&Paste\tCtrl+V"; separator; 57642 "Select &All\tCtrl+A"; )~"
     R"~(separator; 32789 "&Go to Box..."; separator; 32796 "&Insert" > "Current D&ate\tF4"; )~"
     R"~(32797 "&Insert" > "Current Ti&me\tShift+F4")~"},
    {135, "&Records",
     R"~(32799 "&New Record\tCtrl+F2"; 32800 "&Edit Record\tF2"; )~"
     R"~(32801 "Edit Second&ary Record\tAlt+F2"; 32802 "&Save Record\tF5"; )~"
     R"~(32803 "D&uplicate Record\tShift+F2"; 32804 "&Delete Record"; separator; )~"
     R"~(32854 "Batch &Modify..."; 32855 "Batch De&lete..."; separator; )~"
     R"~(32807 "Select Record S&keleton..."; 32808 "Edit &Record Skeleton...")~"},
    {136, "&Display",
     R"~(32809 "&Display Report"; 32810 "&Sort Report..."; separator; 32811 "Display &Record"; )~"
     R"~(32812 "Show Record &Images"; separator; 59654 "Ne&xt Record\tCtrl+R"; )~"
     R"~(59655 "&Previous Record\tCtrl+Shift+R"; 59652 "&First Record"; 59653 "&Last Record"; )~"
     R"~(separator; 32813 "Next &Highlighted Term\tF6"; 32814 "Pre&vious Highlighted Term\tShift+F6"; )~"
     R"~(separator; 32815 "Select For&ms..."; 32816 "D&esign Form..."; separator; )~"
     R"~(32853 "&Textbase Information")~"},
    {227, "&Display",
     R"~(33073 "&Back"; 33074 "&Forward"; 33075 "&Stop"; separator; 33081 "&Reload"; separator; )~"
     R"~(32853 "&Textbase Information")~"},
    {137, "&Search",
     R"~(32817 "&Query Screen"; 32818 "&Command Query"; 32819 "Sa&ved Queries"; separator; )~"
     R"~(32820 "&New Query\tCtrl+Q"; 32821 "E&xecute Query"; 32822 "&Find All Records"; separator; )~"
     R"~(32823 "Se&lect Query Screen..."; 32824 "Design Query &Screen...")~"},
    {138, "Se&ts",
     R"~(32825 "&Omit Record\tAlt+O"; separator; 32826 "&Load Set..."; 32827 "&Save Set"; )~"
     R"~(32828 "Save Set &As..."; separator; 32829 "&Refresh Sets...")~"},
    {139, "&Maintain",
     R"~(32831 "&Rebuild a Field Index..."; separator; 32832 "&Edit Textbase Structure..."; )~"
     R"~(33019 "Change Textbase &Defaults" > "&Forms..."; )~"
     R"~(33020 "Change Textbase &Defaults" > "&Query Screen..."; )~"
     R"~(33021 "Change Textbase &Defaults" > "&Record Skeleton..."; )~"
     R"~(32834 "Edit &Lists" > "&Substitution Lists..."; 32835 "Edit &Lists" > "&Validation Lists..."; )~"
     R"~(separator; 32836 "&Manage Textbase Elements..."; 32837 "Manage &Image Annotations..."; )~"
     R"~(separator; 33068 "Maintain T&hesaurus..."; 33069 "&Set Up Thesaurus..."; separator; )~"
     R"~(32838 "&View Log File"; 32839 "Dele&te Log File")~"},
    {140, "&Window",
     R"~(57650 "&Cascade"; 57651 "Show Windows S&tacked"; 57652 "Show Windows &Side by Side"; )~"
     R"~(separator; 32857 "&Refresh\tF9"; 32989 "&Fit Window to Form"; 32841 "Cl&ose"; separator; )~"
     R"~(32842 "Synchron&ize Windows")~"},
    {141, "&Search",
     R"~(32817 "&Query Screen"; 32818 "&Command Query"; 32819 "Sa&ved Queries"; separator; )~"
     R"~(32820 "&New Query\tCtrl+Q"; 32821 "E&xecute Query"; 32822 "&Find All Records"; separator; )~"
     R"~(32850 "&Add Query Box..."; 32851 "Add Sets &Box"; 32852 "&Delete Box"; separator; )~"
     R"~(32823 "Se&lect Query Screen..."; 32824 "Design Query &Screen...")~"},
    {142, "&Display",
     R"~(59654 "Ne&xt Record\tCtrl+R"; 59655 "&Previous Record\tCtrl+Shift+R"; 59652 "&First Record"; )~"
     R"~(59653 "&Last Record"; separator; 32853 "&Textbase Information...")~"},
    {143, "&Images",
     R"~(32867 "&Next Image"; 32868 "&Previous Image"; 32869 "&Jump to Image..."; separator; )~"
     R"~(32870 "Zoom &In"; 32871 "Zoom &Out"; 32872 "&Fit to Window"; separator; )~"
     R"~(32873 "S&how Annotations"; 32874 "&Annotate Current Image"; 32875 "Re&move All Annotations"; )~"
     R"~(separator; 32876 "Rotate &0"; 32877 "Rotate &90"; 32878 "Rotate &180"; 32879 "Rotate &270"; )~"
     R"~(separator; 32880 "In&vert Colors"; 32881 "Scale to &Gray"; 32882 "Despe&ckle"; )~"
     R"~(32883 "Des&kew"; separator; 32884 "&Thumbnail")~"},
    {144, "&Thumbnail",
     R"~(32885 "Show &Selected Image..."; 32886 "Set &Rows and Columns..."; separator; )~"
     R"~(32873 "S&how Annotations"; 32874 "&Annotate Current Image..."; separator; )~"
     R"~(32881 "Scale to &Gray")~"},
    {145, "&File",
     R"~(57601 "&Open...\tCtrl+O"; 57602 "&Close\tCtrl+W"; separator; )~"
     R"~(32777 "Use Different &Secondary Password..."; separator; 57607 "&Print...\tCtrl+P"; )~"
     R"~(57606 "P&rint Setup..."; separator; 57616 "Recent File"; separator; 57665 "E&xit\tAlt+F4")~"},
    {146, "&Records",
     R"~(32802 "&Save Record\tF5")~"},
    {147, "&Display",
     R"~(32853 "&Textbase Information...")~"},
    {149, "&Images",
     R"~(32867 "&Next Image"; 32868 "&Previous Image"; 32869 "&Jump to Image..."; separator; )~"
     R"~(32870 "Zoom &In"; 32871 "Zoom &Out"; 32872 "&Fit to Window"; separator; )~"
     R"~(32880 "In&vert Colors"; 32881 "Scale to &Gray"; 32882 "Despe&ckle"; 32883 "Des&kew")~"},
    {150, "&Annotations",
     R"~(32892 "&Save Annotation"; separator; 33036 "&Annotation Properties..."; separator; )~"
     R"~(32893 "Sele&ct"; separator; 59662 "&Line"; 59664 "Arro&w"; 59663 "Te&xt"; )~"
     R"~(59667 "Sticky &Note"; 59665 "&Rectangle"; 59671 "F&illed Rectangle"; 59666 "&Ellipse"; )~"
     R"~(59672 "Fille&d Ellipse"; 59668 "&Polygon"; 59673 "Filled Pol&ygon"; 59669 "&Highlight"; )~"
     R"~(59670 "&Freehand"; separator; 32905 "Show Annotations &Toolbox")~"},
    {148, "&Edit",
     R"~(32888 "&Delete"; separator; 57642 "&Select All\tCtrl+A")~"},
    {155, "&View",
     R"~(59392 "&Toolbar"; 59393 "&Status Bar")~"},
    {196, "&View",
     R"~(59392 "&Toolbar"; 59393 "&Status Bar"; separator; 32946 "&Boundaries"; )~"
     R"~(33018 "&Grid Settings...")~"},
    {157, "&Display",
     R"~(59654 "Ne&xt Record\tCtrl+R"; 59655 "&Previous Record\tCtrl+Shift+R"; 59652 "&First Record"; )~"
     R"~(59653 "&Last Record"; separator; 32971 "&Close Preview")~"},
    {163, "Record S&keletons",
     R"~(32862 "&Open Skeleton..."; 32863 "&Save Skeleton"; 32864 "Save Skeleton &As..."; )~"
     R"~(32865 "&Print Skeleton..."; separator; 33054 "&Close Skeleton Editor")~"},
    {167, "For&m Operations",
     R"~(32921 "&Open Form"; 32922 "&Save Form"; 32923 "Save Form &As..."; )~"
     R"~(32924 "&Print Definition..."; separator; 33218 "&Export Editing Form to HTML..."; separator; )~"
     R"~(33052 "&Close Form Designer")~"},
    {168, "&Edit",
     R"~(57643 "&Undo\tCtrl+Z"; 57644 "&Redo\tCtrl+Y"; separator; 57635 "Cu&t\tCtrl+X"; )~"
     R"~(57634 "&Copy\tCtrl+C"; 57637 "&Paste\tCtrl+V"; separator; 32926 "&Add" > "&Form Box"; )~"
     R"~(32998 "&Add" > "&Rich Text Box"; 32964 "&Add" > "Te&xt Box"; 33032 "&Add" > "&Picture Box"; )~"
     R"~(33000 "&Add" > "&Link Field Box"; 33033 "&Add" > "S&cript Button"; )~"
     R"~(33078 "&Add" > "Script &Input Box"; 32928 "&Delete Box"; separator; 32789 "&Go to Box..."; )~"
     R"~(32929 "&Select All" > "&Boxes\tCtrl+A"; 33025 "&Select All" > "&Form Boxes"; )~"
     R"~(32999 "&Select All" > "&Rich Text Boxes"; 33023 "&Select All" > "Te&xt Boxes"; )~"
     R"~(33034 "&Select All" > "&Picture Boxes"; 33001 "&Select All" > "&Link Field Boxes"; )~"
     R"~(33035 "&Select All" > "S&cript Buttons"; 33079 "&Select All" > "Script I&nput Boxes")~"},
    {169, "&Display",
     R"~(59654 "Ne&xt Record\tCtrl+R"; 59655 "&Previous Record\tCtrl+Shift+R"; 59652 "&First Record"; )~"
     R"~(59653 "&Last Record"; separator; 32930 "Vie&w Records"; separator; 32931 "Pre&view"; )~"
     R"~(32960 "&HTML Preview")~"},
    {170, "&Report Options",
     R"~(32932 "&Compulsory Sort..."; 32934 "&Headers and Footers..."; separator; )~"
     R"~(32935 "Set Up &Page..."; 32936 "Show &Margin Area"; 32937 "Work in Margin &Area")~"},
    {171, "Too&ls",
     R"~(33005 "Bo&x Properties..."; 33037 "&Align Boxes" > "&Left"; 33038 "&Align Boxes" > "&Center"; )~"
     R"~(33039 "&Align Boxes" > "&Right"; 33040 "&Align Boxes" > "&Top"; )~"
     R"~(33041 "&Align Boxes" > "&Anchor and Top"; separator; 32943 "Ta&b Order..."; )~"
     R"~(32944 "&Form Properties..."; 33050 "Form S&cript..."; separator; 32779 "&Options..."; )~"
     R"~(32780 "Customize &Toolbar" > "Current &Window..."; 32988 "Customize &Toolbar" > "&Main...")~"},
    {172, "&Screen Operations",
     R"~(32950 "&Open Query Screen"; 32951 "&Save Query Screen"; 32952 "Save Query Screen &As..."; )~"
     R"~(32953 "&Print Definition..."; separator; 32947 "&Export Query Screen to HTML..."; separator; )~"
     R"~(33053 "&Close Query Screen Designer")~"},
    {173, "&Edit",
     R"~(57643 "&Undo\tCtrl+Z"; 57644 "&Redo\tCtrl+Y"; separator; 57635 "Cu&t\tCtrl+X"; )~"
     R"~(57634 "&Copy\tCtrl+C"; 57637 "&Paste\tCtrl+V"; separator; 32961 "&Add" > "&Query Box"; )~"
     R"~(32964 "&Add" > "Te&xt Box"; 32949 "&Add" > "&Sets Box"; 33032 "&Add" > "&Picture Box"; )~"
     R"~(33033 "&Add" > "S&cript Button"; 33078 "&Add" > "Script &Input Box"; 32928 "&Delete Box"; )~"
     R"~(separator; 32789 "&Go to Box..."; 32929 "&Select All" > "&Boxes\tCtrl+A"; )~"
     R"~(33022 "&Select All" > "&Query Boxes"; 33023 "&Select All" > "Te&xt Boxes"; )~"
     R"~(33024 "&Select All" > "&Sets Boxes"; 33034 "&Select All" > "&Picture Boxes"; )~"
     R"~(33035 "&Select All" > "S&cript Buttons"; 33079 "&Select All" > "Script I&nput Boxes")~"},
    {232, "&Display",
     R"~(32960 "&HTML Preview")~"},
    {174, "Too&ls",
     R"~(33005 "Bo&x Properties..."; 33037 "&Align Boxes" > "&Left"; 33038 "&Align Boxes" > "&Center"; )~"
     R"~(33039 "&Align Boxes" > "&Right"; 33040 "&Align Boxes" > "&Top"; )~"
     R"~(33041 "&Align Boxes" > "&Anchor and Top"; separator; 32943 "Ta&b Order..."; )~"
     R"~(33029 "Scr&een Properties..."; 33051 "Screen S&cript..."; separator; 32779 "&Options..."; )~"
     R"~(32780 "Customize &Toolbar" > "Current &Window..."; 32988 "Customize &Toolbar" > "&Main...")~"},
    {175, "&Menu Operations",
     R"~(32955 "&Open Menu Screen"; 32956 "&Save Menu Screen"; 32957 "Save Menu Screen &As..."; )~"
     R"~(32958 "&Print Definition..."; separator; 32959 "&Export Menu Screen to HTML..."; separator; )~"
     R"~(33055 "&Close Menu Screen Designer")~"},
    {176, "&Edit",
     R"~(57643 "&Undo\tCtrl+Z"; 57644 "&Redo\tCtrl+Y"; separator; 57635 "Cu&t\tCtrl+X"; )~"
     R"~(57634 "&Copy\tCtrl+C"; 57637 "&Paste\tCtrl+V"; separator; 32962 "&Add" > "&Textbase Box"; )~"
     R"~(33047 "&Add" > "&Menu Screen Box"; 32964 "&Add" > "Te&xt Box"; 33032 "&Add" > "&Picture Box"; )~"
     R"~(33033 "&Add" > "S&cript Button"; 33078 "&Add" > "Script &Input Box"; 32928 "&Delete Box"; )~"
     R"~(separator; 32789 "&Go to Box..."; 32929 "&Select All" > "&Boxes\tCtrl+A"; )~"
     R"~(33027 "&Select All" > "&Textbase Boxes"; 33048 "&Select All" > "&Menu Screen Boxes"; )~"
     R"~(33023 "&Select All" > "Te&xt Boxes"; 33034 "&Select All" > "&Picture Boxes"; )~"
     R"~(33035 "&Select All" > "&Script Buttons"; 33079 "&Select All" > "Script I&nput Boxes")~"},
    {177, "Too&ls",
     R"~(33005 "Bo&x Properties..."; 33037 "&Align Boxes" > "&Left"; 33038 "&Align Boxes" > "&Center"; )~"
     R"~(33039 "&Align Boxes" > "&Right"; 33040 "&Align Boxes" > "&Top"; separator; )~"
     R"~(32943 "Ta&b Order..."; 32967 "Scr&een Properties..."; 33051 "Screen S&cript..."; separator; )~"
     R"~(32779 "&Options..."; 32780 "Customize &Toolbar" > "Current &Window..."; )~"
     R"~(32988 "Customize &Toolbar" > "&Main...")~"},
    {183, "Too&ls",
     R"~(32977 "Spell Chec&k...\tF8"; 32991 "Spell Check &Setup..."; separator; 32779 "&Options..."; )~"
     R"~(32780 "Customize &Toolbar" > "Current &Window..."; 32988 "Customize &Toolbar" > "&Main..."; )~"
     R"~(separator; 59711 "Dead URL &Link Checker..."; 59712 "&File Existence Checker...")~"},
    {305, "Too&ls",
     R"~(32779 "&Options..."; 32780 "Customize &Toolbar" > "Current &Window..."; )~"
     R"~(32988 "Customize &Toolbar" > "&Main...")~"},
    {184, "&File",
     R"~(57600 "&New Textbase...\tCtrl+N"; 57601 "&Open...\tCtrl+O"; separator; 57609 "Print Pre&view"; )~"
     R"~(57607 "&Print...\tCtrl+P"; 57606 "P&rint Setup..."; separator; 57616 "Recent File"; separator; )~"
     R"~(57665 "E&xit\tAlt+F4")~"},
    {186, "&Menu Screens",
     R"~(32979 "Display &Current"; 32847 "&Select..."; 32848 "&Design...")~"},
    {187, "Manage &Textbases",
     R"~(33217 "Clear Textbase Record Loc&ks..."; separator; 32861 "&Copy Textbase..."; )~"
     R"~(32772 "&Rename Textbase..."; 32773 "&Delete Textbase..."; separator; 32843 "D&ump Textbase..."; )~"
     R"~(32844 "&Load New Textbase..."; 33216 "&Analyze Textbase..."; 32980 "C&heck Textbase..."; )~"
     R"~(33056 "R&ecover Textbase..."; 32846 "&View Check Textbase Report File..."; separator; )~"
     R"~(33228 "L&ist Textbases..."; 33225 "&Select SQL Instance...")~"},
    {197, "&Applications",
     R"~(33008 "Application &1")~"},
};

// Expected layout of one menu bar. Popups are given by number and not repeated by content, because
// the bars must point at the very popups that kSubmenus describes.
struct ExpectedBar {
  UINT id;
  // Order matters here: the position in this list is compared with the position of the action in
  // the bar.
  std::vector<UINT> popups;  // submenus, left to right
  // These are numbers of window kinds, a separate numbering from bars and popups. The same value
  // can occur in both, as 153 does: it is a bar in the first row and a kind that shows bar 158.
  std::vector<UINT> kinds;   // the window kinds that show it
};

// A popup number found in several rows stands for one shared object, not for equal copies. Each
// row ends in 140 and 133. Popup 197 is in no row, since it joins a bar when BuildApplicationsMenu
// is given names.
const ExpectedBar kBars[] = {
    {153, {131, 134, 135, 136, 137, 138, 139, 183, 155, 140, 133},
     {130, 131, 132, 135, 138, 139, 143, 146, 152, 155, 164, 166, 167, 168, 175}},
    {156, {131, 134, 135, 136, 141, 138, 139, 183, 155, 140, 133}, {133}},
    {158, {131, 157, 155, 183, 140, 133}, {153}},
    {159, {145, 134, 146, 147, 183, 155, 140, 133}, {142}},
    {160, {131, 148, 142, 149, 150, 183, 155, 140, 133}, {144}},
    {161, {131, 142, 143, 183, 155, 140, 133}, {136}},
    {162, {131, 163, 134, 183, 155, 140, 133}, {134}},
    {164, {131, 142, 144, 183, 155, 140, 133}, {137}},
    {178, {131, 167, 168, 169, 170, 171, 196, 140, 133}, {147}},
    {179, {131, 172, 173, 232, 174, 196, 140, 133}, {148}},
    {180, {131, 175, 176, 177, 196, 140, 133}, {141}},
    {188, {184, 230, 186, 187, 305, 155, 140, 133}, {140, 163, 145, 174}},
    {228, {131, 134, 135, 227, 137, 138, 139, 183, 155, 140, 133}, {170, 171, 173}},
};

// Turns a real tab into the two characters \t so that the result can match the raw strings of the
// table: Cu&t, a tab and Ctrl+X come out as "Cu&t\tCtrl+X", quotes included.
std::string Quoted(const QString& text) {
  // QString::replace changes the string in place, so it works on a copy and leaves the caller's
  // text alone.
  QString escaped = text;
  escaped.replace(u'\t', QStringLiteral("\\t"));
  return "\"" + escaped.toStdString() + "\"";
}

// Writes a popup in the notation of kSubmenus, one string per item. One level of nesting is
// flattened: a nested popup gets no line of its own but puts its title in front of each of its
// items. A nested popup without items would therefore leave no trace in the result, and a popup
// two levels down would be listed as an ordinary item.
std::vector<std::string> Describe(const QMenu* popup) {
  std::vector<std::string> items;
  for (const QAction* action : popup->actions()) {
    if (action->isSeparator()) {
      items.push_back("separator");
    } else if (const QMenu* nested = action->menu()) {
      // In popup 134 the nested "Copy &Special" becomes five strings this way, among them 32787
      // "Copy &Special" > "Rec&ord" and, for its separator, "Copy &Special" > separator.
      for (const QAction* inner : nested->actions()) {
        // A separator carries no command, so its string starts with the title; other items start
        // with their command number, as at the top level.
        items.push_back(inner->isSeparator() ? Quoted(nested->title()) + " > separator"
                                             : std::to_string(framework::GetCommandId(inner)) + " " +
                                                   Quoted(nested->title()) + " > " + Quoted(inner->text()));
      }
    } else {
      // The number comes from the action itself and the caption from its text, so a right caption
      // on a wrong command still shows up as a difference.
      items.push_back(std::to_string(framework::GetCommandId(action)) + " " + Quoted(action->text()));
    }
  }
  return items;
}

// Cuts a table string into its items, dropping the delimiters. For popup 148 it yields three
// parts: 32888 "&Delete", then separator, then 57642 "&Select All\tCtrl+A".
std::vector<std::string> Split(const std::string& items) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The condition both finds the next delimiter and stores its place in end; the step then moves
  // start past its two characters. With a delimiter at 15, the next item starts at 17.
  for (size_t end; (end = items.find("; ", start)) != std::string::npos; start = end + 2) {
    parts.push_back(items.substr(start, end - start));
  }
  // The last item has no delimiter after it, so it is added here. A string with a single item, as
  // for popup 232, skips the loop and is returned whole. An empty string would give one empty
  // part, not an empty list.
  parts.push_back(items.substr(start));
  return parts;
}


// GoogleTest constructs a new fixture for each test, so the checks, renamed items and script
// entries that one test leaves in its CMenuBars are not carried into the next through this object.
class MenuBars : public ::testing::Test {
 protected:
  // Each test below looks up popups or bars at once, so loading has to come first. The menus are
  // QMenu widgets, which Qt allows to be created only after a QApplication exists.
  void SetUp() override { bars.LoadAll(); }
  CMenuBars bars{nullptr};
};

// Goes from the table to the loaded menus: each popup is found by number, then its title and its
// flattened items are compared with the row.
TEST_F(MenuBars, EverySubmenuHoldsTheCommandTableItemsInOrder) {
  for (const ExpectedSubmenu& expected : kSubmenus) {
    // Rows share the same assertions, so a failure message would not tell which popup was wrong
    // without this number.
    SCOPED_TRACE(expected.id);
    const QMenu* popup = bars.FindSubmenu(expected.id);
    // An assertion that ends the test, since the next lines dereference the pointer. One popup
    // that did not load thus also leaves the later rows unchecked.
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title().toStdString(), expected.caption);
    // ElementsAreArray compares length and order as well as content, so an extra, lost or swapped
    // item fails even when the others are right.
    EXPECT_THAT(Describe(popup), ElementsAreArray(Split(expected.items)));
  }
}

// Checks the bars from three sides: which popups each one holds, whether they are the shared
// objects, and which window kinds lead to it.
TEST_F(MenuBars, EveryWindowKindShowsItsBarOfSharedPopups) {
  for (const ExpectedBar& expected : kBars) {
    SCOPED_TRACE(expected.id);
    // A bar is itself held as a QMenu whose actions each open one popup, which is why the same
    // search and list functions serve both.
    const QMenu* bar = bars.GetMenuBar(expected.id);
    ASSERT_NE(bar, nullptr);
    // Must end the test on a mismatch, because the loop below indexes the actions by the expected
    // count. The cast is there because Qt counts in a signed type and std::vector in an unsigned
    // one.
    ASSERT_EQ(bar->actions().size(), static_cast<qsizetype>(expected.popups.size())) << "229 is skipped";
    for (size_t i = 0; i < expected.popups.size(); ++i) {
      // Compares pointers, not content. A bar with its own equal copy of a popup would look right
      // at first, yet would miss later checks and renames made in the shared one.
      EXPECT_EQ(bar->actions()[i]->menu(), bars.FindSubmenu(expected.popups[i])) << "popup " << i;
      // The reverse lookup has to lead from the popup object back to the number it was found by.
      EXPECT_EQ(bars.FindSubmenuOfPopup(bar->actions()[i]->menu()), expected.popups[i]);
    }
    for (UINT kind : expected.kinds) EXPECT_EQ(fwMenuBarOfKind(kind), expected.id) << "kind " << kind;
  }
  // Here 156 is a window kind and has nothing to do with bar 156 of the table, whose kind is 133.
  // A kind without a bar of its own gets the fallback bar.
  EXPECT_EQ(fwMenuBarOfKind(156), IDR_BAR_NO_TEXTBASE) << "a kind whose view sets no bar";
  // Number 229 is neither a bar nor a popup, and both lookups must answer null for it. The script
  // item test relies on this for an entry that names 229.
  EXPECT_EQ(bars.GetMenuBar(229), nullptr);
  EXPECT_EQ(bars.FindSubmenu(229), nullptr);
  // Popup 140 is in each bar of the table, so the Window popup is the same object whichever bar is
  // shown.
  EXPECT_EQ(bars.GetWindowPopup(), bars.FindSubmenu(140));
}

// Changes go in once through CMenuBars and are read back through several bars, which works because
// those bars hold the same popup objects.
TEST_F(MenuBars, ACheckOrTextSetThroughTheBarsShowsInEveryBar) {
  // Command 32842 is "Synchron&ize Windows" in popup 140. The loop samples three bars whose
  // remaining popups differ widely.
  bars.CheckMenuItemAll(32842, true);
  for (UINT id : {153u, 188u, 178u}) {
    // The search starts at the bar and must descend into its popups, since the command is not an
    // action of the bar itself.
    const QAction* item = fwFindMenuCommand(bars.GetMenuBar(id), 32842);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_TRUE(item->isChecked()) << id;
  }

  // State 1 selects the "Shared" wording and state 0 the "Exclusive" one. Neither is the caption
  // the popup is loaded with, "Exclusive &Textbase Access", so both calls must really replace the
  // text.
  bars.RenameMenuItemAll(33219, 1);
  // In these three bars the first action opens popup 131, so one rename has to be visible through
  // all of them.
  for (UINT id : {153u, 156u, 228u}) {
    EXPECT_EQ(fwFindMenuCommand(bars.GetMenuBar(id)->actions().at(0)->menu(), 33219)->text(),
              "Set Shared &Textbase Access");
  }
  bars.RenameMenuItemAll(33219, 0);
  EXPECT_EQ(fwFindMenuCommand(bars.FindSubmenu(131), 33219)->text(), "Set Exclusive &Textbase Access");
  const QString given = QStringLiteral("Word &Processor");
  // A text passed by pointer takes the place of the two-state wording. The command starts as
  // "Application (&1)" and lies two levels below the bar, inside a popup nested in Edit.
  bars.RenameMenuItemAll(32918, 0, &given);
  EXPECT_EQ(fwFindMenuCommand(bars.GetMenuBar(153), 32918)->text(), given) << "nested in Copy Special";
  bars.RenameMenuItemAll(32817, 1);
  EXPECT_EQ(fwFindMenuCommand(bars.FindSubmenu(137), 32817)->text(), "&Query Screen")
      << "not a two-state command: unchanged";
}

// Follows the same entries through several rebuilds. RebuildScriptMenus writes the command it
// assigns back into the caller's entry, and that stored number is what lets an entry keep its
// command the next time.
TEST_F(MenuBars, ScriptItemsTakeTheLowestFreeCommandAndKeepIt) {
  const QMenu* file = bars.FindSubmenu(131);
  // Taken before any script entry is added, so the later counts state exactly how many actions the
  // rebuild contributed.
  const qsizetype fileItems = file->actions().size();
  // From the results below, code 2 makes an item, code 1 a separator and code 0 nothing. The menu
  // number names the popup the entry is to be added to.
  auto entry = [](int code, const char* text, UINT menu) {
    ScriptMenuEntry e;
    e.functionCode = code;
    e.menuText = QString::fromLatin1(text);
    e.menuID = menu;
    return e;
  };
  // Four entries for popup 131 give three actions: 0 and 5 are separators, 1 is "First", and 2 has
  // code 0 and is passed over. Entry 3 goes to Edit, and entry 4 names a popup that does not
  // exist.
  std::vector<ScriptMenuEntry> entries = {entry(1, "", 131), entry(2, "First", 131), entry(0, "Nothing", 131),
                                          entry(2, "Second", 134), entry(2, "Nowhere", 229), entry(1, "", 131)};
  entries[3].disabled = true;
  bars.RebuildScriptMenus(entries);
  EXPECT_EQ(file->actions().size(), fileItems + 3) << "separator, First, separator";
  EXPECT_TRUE(file->actions().last()->isSeparator());
  // The lookup uses the number just written into the entry, so it proves both that a command was
  // assigned and that the item in the popup carries it.
  const QAction* first = fwFindMenuCommand(file, entries[1].commandId);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "First");
  const QAction* second = fwFindMenuCommand(bars.FindSubmenu(134), entries[3].commandId);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->isEnabled());
  // Zero means that the entry has no item, whether its popup is absent, as here, or the commands
  // have run out, as further down.
  EXPECT_EQ(entries[4].commandId, 0u) << "its submenu is never loaded";
  // Saved as plain numbers because the insertion below shifts the entries and may move the whole
  // vector to new storage.
  const UINT firstId = entries[1].commandId;
  const UINT secondId = entries[3].commandId;
  EXPECT_NE(firstId, secondId);

  // A new entry in front takes a command no entry holds; the trailing
  // separator is not doubled.
  entries.insert(entries.begin(), entry(2, "Newer", 131));
  bars.RebuildScriptMenus(entries);
  // The insertion moved each old entry up by one: "First" went from 1 to 2 and "Second" from 3 to
  // 4. Their commands must follow them and not the position.
  EXPECT_EQ(entries[2].commandId, firstId);
  EXPECT_EQ(entries[4].commandId, secondId);
  EXPECT_NE(entries[0].commandId, firstId);
  EXPECT_NE(entries[0].commandId, secondId);
  // The four actions are "Newer", separator, "First", separator. A rebuild that added to the three
  // earlier actions instead of replacing them would give seven.
  EXPECT_EQ(file->actions().size(), fileItems + 4);

  // Twenty commands at most: the entries after the twentieth get no item.
  std::vector<ScriptMenuEntry> many(22, entry(2, "Tool", 183));
  bars.RebuildScriptMenus(many);
  // Entry 19 is the twentieth and takes the last command of the range; entry 20 finds none free
  // and stays at zero.
  EXPECT_EQ(many[19].commandId, ID_SCRIPT_MENU_LAST);
  EXPECT_EQ(many[20].commandId, 0u);
  // The list just passed names popup 183 alone, so the rebuild must also clear popups that no
  // entry mentions any more.
  EXPECT_EQ(file->actions().size(), fileItems) << "the file entries are gone";
  // A named vector, since RebuildScriptMenus writes to its argument and a temporary would not bind
  // to a non-const reference.
  std::vector<ScriptMenuEntry> none;
  bars.RebuildScriptMenus(none);
  // With no entries the items of the previous call must go too; the first command of the range was
  // certainly in use there, as twenty items took the whole range.
  EXPECT_EQ(fwFindMenuCommand(bars.FindSubmenu(183), ID_SCRIPT_MENU_FIRST), nullptr);
}

// The popup is filled from the names and put into bars 153, 156 and 228, directly after Tools. The
// test also covers an empty list, too many names, a repeated call and removal.
TEST_F(MenuBars, ApplicationsPopupFollowsToolsInTheTextbaseBars) {
  bars.BuildApplicationsMenu({});
  EXPECT_EQ(bars.GetMenuBar(153)->actions().size(), 11) << "no applications: no change";

  QStringList names;
  // Twelve names are two more than the commands available, so the last two must be dropped.
  for (int i = 1; i <= 12; ++i) names << QStringLiteral("App %1").arg(i);
  bars.BuildApplicationsMenu(names);
  const QMenu* applications = bars.FindSubmenu(197);
  // The popup is loaded with the single item "Application &1". Ten actions after the call mean
  // that this item was reused or replaced and did not stay beside the ten names.
  ASSERT_EQ(applications->actions().size(), 10);
  // The tenth name gets the last command, so the range from first to last holds exactly the ten
  // that are shown.
  EXPECT_EQ(framework::GetCommandId(applications->actions().last()), ID_APPLICATION_LAST);
  EXPECT_EQ(applications->actions().first()->text(), "App 1");
  for (UINT id : {153u, 156u, 228u}) {
    const QMenu* bar = bars.GetMenuBar(id);
    // Eleven popups plus the new one. This must hold before the actions at 7 and 8 are read.
    ASSERT_EQ(bar->actions().size(), 12) << id;
    // Tools is popup 183, the eighth in each of these three bars and thus at index 7; the
    // Applications popup must come right behind it at index 8.
    EXPECT_EQ(bar->actions()[7]->text(), "Too&ls");
    EXPECT_EQ(bar->actions()[8]->menu(), applications);
    EXPECT_EQ(bar->actions()[8]->text(), "&Applications");
  }
  // Having a Tools popup is not enough to receive Applications: bars 158 and 159 hold the same
  // popup 183 as the textbase bars. A position of -1 means that the bar does not show it.
  for (UINT id : {158u, 159u, 188u, 178u, 179u, 180u}) {
    EXPECT_EQ(bars.GetApplicationsPosition(id), -1) << id;
    EXPECT_EQ(fwFindMenuCommand(bars.GetMenuBar(id), ID_APPLICATION_FIRST), nullptr) << id;
  }
  // The names may be set again while the popup is already in the bars. That must refill it without
  // adding a second action to each bar.
  bars.BuildApplicationsMenu(names);
  EXPECT_EQ(bars.GetMenuBar(153)->actions().size(), 12) << "inserted once";

  bars.RemoveApplicationsMenu();
  EXPECT_EQ(bars.GetMenuBar(153)->actions().size(), 11);
  EXPECT_EQ(bars.GetApplicationsPosition(153), -1);
  // Removal takes the action out of the bars but must not delete the popup: the pointer fetched
  // earlier still has to be the one the lookup returns, ready for another build.
  EXPECT_EQ(bars.FindSubmenu(197), applications) << "the popup itself stays";
}

// The context menus by command: "&Add(...)" is a nested popup.
std::string DescribeIds(const QMenu* popup) {
  std::string out;
  for (const QAction* action : popup->actions()) {
    // Written in front of each part but the first, so no comma is left at the end; inside a nested
    // popup the text starts empty again.
    if (!out.empty()) out += ", ";
    if (action->isSeparator()) {
      out += "separator";
    } else if (const QMenu* nested = action->menu()) {
      // Calls itself for the nested popup, so any depth is shown, unlike in Describe. The title
      // keeps its ampersand, giving for example &Add(32961, 32964).
      out += nested->title().toStdString() + "(" + DescribeIds(nested) + ")";
    } else {
      out += std::to_string(framework::GetCommandId(action));
    }
  }
  return out;
}

// Needs no CMenuBars: context menus are loaded one at a time by a free function and are not shared
// with the bars.
TEST(ContextMenus, HoldTheirCommandsInOrder) {
  // Captions of plain items are left out of this comparison; a wrong one would pass the loop,
  // which is why a few are looked up by command afterwards.
  const std::pair<UINT, const char*> expected[] = {
      {189, "33005, 32944, separator, 57635, 57634, 57637, 32997, separator, &Align Boxes(33037, 33038, 33039, "
            "33040, 33041), 32943, separator, &Add(32926, 32998, 32964, 33032, "
            "33000, 33033, 33078), 32928, separator, 32789, &Select All(32929, 33025, 32999, 33023, 33034, 33001, "
            "33035, 33079)"},
      {190, "33005, 33029, separator, 57635, 57634, 57637, 32997, separator, &Add(32961, 32964, 32949, 33032, "
            "33033, 33078), 32928, separator, 32789, &Select All(32929, 33022, 33023, 33024, 33034, 33035, 33079)"},
      {191, "33005, 32967, separator, 57635, 57634, 57637, 32997, separator, &Add(32962, 33047, 32964, 33032, "
            "33033, 33078), 32928, separator, 32789, &Select All(32929, 33027, 33048, 33023, 33034, 33035, 33079)"},
      {198, "57634, separator, 32792"},
      {199, "57634, separator, 32789"},
      {200, "57635, 57634, 57637, 32786, separator, 57642, separator, 32789, 32790, 33252, separator, 32977"},
      {201, "57635, 57634, 57637, separator, 57642, separator, 32789, 32790"},
      {202, "57635, 57634, 57637, separator, 57642, separator, 32790"},
      {203, "32867, 32868, 32869"},
      {204, "57634, separator, 32811, 32800, 32825"},
      {231, "57635, 57634, 57637, separator, 57642, separator, 32789"},
  };
  for (const auto& [id, items] : expected) {
    // Each call hands over a popup that the caller owns, in contrast to the pointers from
    // CMenuBars, which stay with the bars. The unique_ptr deletes it at the end of each round.
    std::unique_ptr<QMenu> popup(fwLoadContextMenu(id));
    ASSERT_NE(popup, nullptr) << id;
    EXPECT_EQ(DescribeIds(popup.get()), items) << id;
  }
  // Captions without the shortcut, but for Select All.
  std::unique_ptr<QMenu> edit(fwLoadContextMenu(200));
  // The same command reads "Cu&t\tCtrl+X" in the Edit popups of the bars, so the context menu must
  // have a caption of its own.
  EXPECT_EQ(fwFindMenuCommand(edit.get(), 57635)->text(), "Cu&t");
  EXPECT_EQ(fwFindMenuCommand(edit.get(), 57642)->text(), "Select &All\tCtrl+A");
  std::unique_ptr<QMenu> designer(fwLoadContextMenu(189));
  EXPECT_EQ(fwFindMenuCommand(designer.get(), 32929)->text(), "&Boxes\tCtrl+A");
  EXPECT_EQ(fwFindMenuCommand(designer.get(), 32997)->text(), "Paste &Here");
  // A number without a context menu gives null, so callers have to test the result before showing
  // it.
  EXPECT_EQ(fwLoadContextMenu(205), nullptr);
}

// Feeds the parser good and bad lines together. Each bad line must be reported, and the good ones
// must still come out in the right place.
TEST(MenuResources, ReportLinesThatDoNotFit) {
  QStringList errors;
  // Two spaces of indent make one level. The five bad lines are 13, which sits below an item
  // instead of a popup; "nonsense", which has no command number; the separator indented by three
  // spaces; "menu x", whose number is not one; and the popup after it, which has no menu to belong
  // to.
  const MenuResources parsed = MenuResources::Parse(QStringLiteral("menu 7\n"
                                                                   "  popup &One\n"
                                                                   "    12 &Twelve\\tF12\n"
                                                                   "      13 too deep\n"
                                                                   "    nonsense\n"
                                                                   "   -\n"
                                                                   "menu x\n"
                                                                   "  popup lost\n"),
                                                    &errors);
  // Does not end the test, so the parsed tree is still examined when the number of errors is
  // wrong.
  EXPECT_EQ(errors.size(), 5);
  const std::vector<MenuEntry>* menu = parsed.Find(7);
  ASSERT_NE(menu, nullptr);
  // One popup shows that "lost" was not attached to menu 7, the last valid menu before the bad
  // header.
  ASSERT_EQ(menu->size(), 1u);
  // Just the item 12 remains under the popup: the lines that were too deep, unreadable or wrongly
  // indented were dropped and not attached somewhere near.
  ASSERT_EQ(menu->front().entries.size(), 1u);
  // The parsed text has a backslash and a t before F12, as the doubled backslash in the literal
  // shows; the parser must have turned them into a real tab, which Qt uses to set the shortcut
  // apart.
  EXPECT_EQ(menu->front().entries.front().text, "&Twelve\tF12");
}

}  // namespace
