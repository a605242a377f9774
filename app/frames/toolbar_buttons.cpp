// The toolbar button catalogue, the buttons each toolbar offers and the
// ones it shows by default.
#include <algorithm>

#include "app/frames/tng_toolbar.h"

namespace {

// The catalogue: every command a toolbar button can stand for, in the order
// the bars offer them. The picture ids of the small and large buttons are
// kept with the rows; the drawings are named.
constexpr ToolbarButton kCatalogue[] = {
    {33028, 0, 0, 0, nullptr},
    {57664, 0, 5011, 5456, "about"},
    {59697, 0, 6002, 6402, "computer"},
    {32926, 0, 6003, 6403, "add-form-box"},
    {32998, 0, 6004, 6404, "add-rich-box"},
    {33047, 0, 6005, 6405, "add-menu-box"},
    {33032, 0, 6006, 6406, "add-picture-box"},
    {33000, 0, 6007, 6407, "add-link-box"},
    {32961, 0, 6008, 6408, "add-query-box"},
    {32850, 0, 6009, 6409, "add-query-box"},
    {33033, 0, 6010, 6410, "add-script-button"},
    {33078, 0, 6011, 6411, "add-script-input"},
    {32949, 0, 6012, 6412, "add-sets-box"},
    {32851, 0, 6013, 6413, "add-sets-box"},
    {32964, 0, 6014, 6414, "add-text-box"},
    {32962, 0, 6015, 6415, "add-textbase-box"},
    {33041, 0, 6016, 6416, "align-anchor-top"},
    {33216, 0, 6017, 6417, "analyze"},
    {32874, 0, 6018, 6418, "annotate"},
    {33036, 0, 6019, 6419, "annotation-properties"},
    {57649, 0, 6020, 6420, "arrange-icons"},
    {59664, 0, 6021, 6421, "draw-arrow"},
    {32855, 0, 6022, 6422, "batch-delete"},
    {32854, 0, 6023, 6423, "batch-modify"},
    {33005, 0, 6024, 6424, "properties"},
    {32790, 0, 6025, 6425, "browse-choices"},
    {33252, 0, 6026, 6426, "browse-files"},
    {57650, 0, 6027, 6427, "cascade"},
    {33038, 0, 6028, 6428, "align-center"},
    {33044, 0, 6029, 6429, "justify-center"},
    {59711, 0, 6030, 6430, "link-check"},
    {59712, 0, 6031, 6431, "file-check"},
    {32980, 0, 6032, 6432, "check-textbase"},
    {57602, 0, 6033, 6433, "close-textbase"},
    {33052, 0, 6034, 6434, "close-window"},
    {33055, 0, 6035, 6435, "close-window"},
    {33053, 0, 6036, 6436, "close-window"},
    {33054, 0, 6037, 6437, "close-window"},
    {32841, 0, 6038, 6438, "close-window"},
    {32818, 0, 6039, 6439, "command-query"},
    {57669, 0, 6040, 6440, "context-help"},
    {57634, 0, 6041, 6441, "copy"},
    {32787, 0, 6042, 6442, "copy-record"},
    {32788, 0, 6043, 6443, "copy-report"},
    {32918, 0, 6044, 6444, "copy-application-1"},
    {32963, 0, 6045, 6445, "copy-application-2"},
    {32861, 0, 6046, 6446, "copy-textbase"},
    {32780, 0, 6047, 6447, "customize-window"},
    {32988, 0, 5389, 4989, "customize-main"},
    {57635, 0, 6049, 6449, "cut"},
    {33019, 0, 6050, 6450, "default-form"},
    {33020, 0, 6051, 6451, "default-query"},
    {33021, 0, 6052, 6452, "default-skeleton"},
    {32830, 0, 6053, 6453, "deferred-updates"},
    {32888, 0, 6054, 6454, "delete"},
    {32928, 0, 6055, 6455, "delete-box"},
    {32852, 0, 6056, 6456, "delete-box"},
    {32794, 0, 6057, 6457, "delete-entry"},
    {32839, 0, 6058, 6458, "delete-log"},
    {32804, 0, 6059, 6459, "delete-record"},
    {32773, 0, 6060, 6460, "delete-textbase"},
    {33075, 0, 6061, 6461, "stop"},
    {32816, 0, 6062, 6462, "design-form"},
    {32848, 0, 6063, 6463, "design-menu"},
    {32824, 0, 6064, 6464, "design-query"},
    {32883, 0, 6065, 6465, "deskew"},
    {32882, 0, 6066, 6466, "despeckle"},
    {32776, 0, 6067, 6467, "password"},
    {32777, 0, 6068, 6468, "password-secondary"},
    {32979, 0, 6069, 6469, "menu-screen"},
    {32811, 0, 6070, 6470, "display-record"},
    {32809, 0, 6071, 6471, "display-report"},
    {32843, 0, 6072, 6472, "dump"},
    {32803, 0, 6073, 6473, "duplicate-record"},
    {32800, 0, 6074, 6474, "edit-record"},
    {32808, 0, 6075, 6475, "skeleton"},
    {32801, 0, 6076, 6476, "edit-secondary"},
    {32834, 0, 6077, 6477, "list-substitution"},
    {32832, 0, 6078, 6478, "structure"},
    {32835, 0, 6079, 6479, "list-validation"},
    {59666, 0, 6080, 6480, "draw-ellipse"},
    {32821, 0, 6081, 6481, "execute-query"},
    {57665, 0, 6082, 6482, "exit"},
    {32783, 0, 6083, 6483, "export"},
    {32959, 0, 6084, 6484, "export-html"},
    {32947, 0, 6085, 6485, "export-html"},
    {33218, 0, 6086, 6486, "export-html"},
    {59672, 0, 6087, 6487, "draw-ellipse-filled"},
    {59673, 0, 6088, 6488, "draw-polygon-filled"},
    {59671, 0, 6089, 6489, "draw-rect-filled"},
    {32792, 0, 6090, 6490, "find"},
    {32822, 0, 6091, 6491, "find-all"},
    {59652, 0, 4805, 5205, "first"},
    {32872, 0, 6093, 6493, "fit-image"},
    {32989, 0, 6094, 6494, "fit-window"},
    {32944, 0, 6095, 6495, "form-properties"},
    {33050, 0, 6096, 6496, "script"},
    {59670, 0, 6097, 6497, "draw-freehand"},
    {32789, 0, 6098, 6498, "goto-box"},
    {33018, 0, 6099, 6499, "grid"},
    {32934, 0, 6100, 6500, "headers-footers"},
    {32915, 0, 6101, 6501, "help-window"},
    {57667, 0, 6102, 6502, "help"},
    {59669, 0, 6103, 6503, "draw-highlight"},
    {32960, 0, 6104, 6504, "html-preview"},
    {32781, 0, 6105, 6505, "import"},
    {32782, 0, 6106, 6506, "import-document"},
    {33030, 0, 6107, 6507, "web-home"},
    {33031, 0, 6108, 6508, "web-support"},
    {32796, 0, 6109, 6509, "insert-date"},
    {32797, 0, 6110, 6510, "insert-time"},
    {32995, 0, 6111, 6511, "entry-mark"},
    {32798, 0, 6112, 6512, "insert-series"},
    {32880, 0, 6113, 6513, "invert"},
    {32869, 0, 6114, 6514, "jump-image"},
    {32987, 0, 6115, 6515, "web-knowledge"},
    {59653, 0, 6116, 6516, "last"},
    {33037, 0, 6117, 6517, "align-left"},
    {33042, 0, 6118, 6518, "justify-left"},
    {59662, 0, 6119, 6519, "draw-line"},
    {33228, 0, 6120, 6520, "list-textbases"},
    {32844, 0, 6121, 6521, "load-textbase"},
    {32826, 0, 6122, 6522, "load-set"},
    {33068, 0, 6123, 6523, "thesaurus"},
    {32837, 0, 6124, 6524, "manage-annotations"},
    {32836, 0, 6125, 6525, "manage-elements"},
    {32793, 0, 6126, 6526, "new-entry"},
    {32820, 0, 6127, 6527, "new-query"},
    {32799, 0, 6128, 6528, "new-record"},
    {57600, 0, 6129, 6529, "new-textbase"},
    {32813, 0, 6130, 6530, "next-hit"},
    {32867, 0, 6131, 6531, "next-image"},
    {59654, 0, 6132, 6532, "next"},
    {33074, 0, 6133, 6533, "web-forward"},
    {32825, 0, 6134, 6534, "omit-record"},
    {57601, 0, 6135, 6535, "open"},
    {32921, 0, 6136, 6536, "open-form"},
    {32955, 0, 6137, 6537, "open-menu"},
    {32950, 0, 6138, 6538, "open-query"},
    {32862, 0, 6139, 6539, "open-skeleton"},
    {32779, 0, 6140, 6540, "options"},
    {57637, 0, 6141, 6541, "paste"},
    {32786, 0, 6142, 6542, "paste-entry"},
    {32785, 0, 6143, 6543, "rich-text"},
    {59668, 0, 6144, 6544, "draw-polygon"},
    {32931, 0, 6145, 6545, "preview-form"},
    {32814, 0, 6146, 6546, "previous-hit"},
    {32868, 0, 6147, 6547, "previous-image"},
    {59655, 0, 6148, 6548, "previous"},
    {33073, 0, 6149, 6549, "web-back"},
    {57607, 0, 6150, 6550, "print"},
    {32924, 0, 6151, 6551, "print-definition"},
    {32953, 0, 6152, 6552, "print-definition"},
    {32958, 0, 6153, 6553, "print-definition"},
    {57609, 0, 6154, 6554, "print-preview"},
    {57606, 0, 6155, 6555, "print-setup"},
    {32865, 0, 6156, 6556, "print-definition"},
    {32817, 0, 4813, 5213, "query-screen"},
    {32831, 0, 6158, 6558, "rebuild-index"},
    {33056, 0, 6159, 6559, "recover"},
    {59665, 0, 6160, 6560, "draw-rect"},
    {57644, 0, 6161, 6561, "redo"},
    {32829, 0, 6162, 6562, "refresh-sets"},
    {32857, 0, 6163, 6563, "refresh"},
    {33081, 0, 6164, 6564, "web-reload"},
    {32875, 0, 6165, 6565, "remove-annotations"},
    {32772, 0, 6166, 6566, "rename-textbase"},
    {32791, 0, 6167, 6567, "replace"},
    {33039, 0, 6168, 6568, "align-right"},
    {33043, 0, 6169, 6569, "justify-right"},
    {32876, 0, 6170, 6570, "rotate-0"},
    {32877, 0, 6171, 6571, "rotate-90"},
    {32878, 0, 6172, 6572, "rotate-180"},
    {32879, 0, 6173, 6573, "rotate-270"},
    {32917, 0, 6174, 6574, "rotate-left"},
    {32916, 0, 6175, 6575, "rotate-right"},
    {32892, 0, 6176, 6576, "save"},
    {32922, 0, 6177, 6577, "save"},
    {32923, 0, 6178, 6578, "save-as"},
    {32956, 0, 6179, 6579, "save"},
    {32957, 0, 6180, 6580, "save-as"},
    {32951, 0, 6181, 6581, "save"},
    {32952, 0, 6182, 6582, "save-as"},
    {32802, 0, 6183, 6583, "save-record"},
    {32827, 0, 6184, 6584, "save-set"},
    {32828, 0, 6185, 6585, "save-set-as"},
    {32863, 0, 6186, 6586, "save"},
    {32864, 0, 6187, 6587, "save-as"},
    {32819, 0, 6188, 6588, "saved-queries"},
    {32881, 0, 6189, 6589, "gray"},
    {33029, 0, 6190, 6590, "form-properties"},
    {32967, 0, 6191, 6591, "form-properties"},
    {33051, 0, 6192, 6592, "script"},
    {32893, 0, 6193, 6593, "select-pointer"},
    {57642, 0, 6194, 6594, "select-all"},
    {32929, 0, 6195, 6595, "select-boxes"},
    {33025, 0, 6196, 6596, "select-form-box"},
    {32999, 0, 6197, 6597, "select-rich-box"},
    {33001, 0, 6198, 6598, "select-link-box"},
    {33048, 0, 6199, 6599, "select-menu-box"},
    {33034, 0, 6200, 6600, "select-picture-box"},
    {33022, 0, 6201, 6601, "select-query-box"},
    {33035, 0, 6202, 6602, "select-script-button"},
    {33024, 0, 6203, 6603, "select-sets-box"},
    {33023, 0, 6204, 6604, "select-text-box"},
    {33027, 0, 6205, 6605, "select-textbase-box"},
    {33079, 0, 6206, 6606, "select-script-input"},
    {32795, 0, 6207, 6607, "select-entry"},
    {32919, 0, 6208, 6608, "select-form"},
    {32815, 0, 6209, 6609, "select-forms"},
    {32847, 0, 6210, 6610, "select-menu"},
    {32823, 0, 6211, 6611, "select-query"},
    {32807, 0, 6212, 6612, "select-skeleton"},
    {32920, 0, 6213, 6613, "select-print-form"},
    {57612, 0, 6214, 6614, "mail"},
    {33219, 0, 6215, 6615, "exclusive"},
    {32886, 0, 6216, 6616, "rows-columns"},
    {32935, 0, 6217, 6617, "page-setup"},
    {33069, 0, 6218, 6618, "thesaurus-setup"},
    {32873, 0, 6219, 6619, "show-annotations"},
    {32905, 0, 6220, 6620, "toolbox"},
    {32946, 0, 6221, 6621, "boundaries"},
    {32936, 0, 6222, 6622, "margin"},
    {32812, 0, 6223, 6623, "record-images"},
    {32885, 0, 6224, 6624, "show-image"},
    {57652, 0, 6225, 6625, "tile-vertical"},
    {57651, 0, 6226, 6626, "tile-horizontal"},
    {32810, 0, 6227, 6627, "sort"},
    {32977, 0, 6228, 6628, "spell"},
    {32991, 0, 6229, 6629, "spell-setup"},
    {59667, 0, 6230, 6630, "draw-note"},
    {32842, 0, 6231, 6631, "synchronize"},
    {32943, 0, 6232, 6632, "tab-order"},
    {59663, 0, 6233, 6633, "draw-text"},
    {32853, 0, 6234, 6634, "information"},
    {32884, 0, 6235, 6635, "thumbnails"},
    {33040, 0, 6236, 6636, "align-top"},
    {57643, 0, 6237, 6637, "undo"},
    {32846, 0, 6238, 6638, "check-report"},
    {32838, 0, 6239, 6639, "log"},
    {32930, 0, 6240, 6640, "view-records"},
    {32937, 0, 6241, 6641, "margin-work"},
    {32784, 0, 6242, 6642, "write-file"},
    {32870, 0, 6243, 6643, "zoom-in"},
    {32871, 0, 6244, 6644, "zoom-out"},
};

// One row of a lookup table: a toolbar's resource id and a view of the command ids that go with
// it. The same type serves both tables below, and it does not say what the ids mean. In kDefaults
// they are a layout, while in kOffered they are a set to test against, whose sense is reversed for
// the main toolbar. IsButtonAllowed knows about that reversal; FindList does not.
struct ButtonList {
  UINT toolbarId;
  // A view, not a copy: the ids stay in the constexpr arrays above, which have static storage, so
  // a row or a span taken from it stays valid for the whole run. A row must not be given a
  // temporary or a local array, since the span would outlive it. The span carries its own length,
  // which lets lists as different as the 6 ids of 174 and the far longer list of 128 share one row
  // type.
  std::span<const UINT> commands;
};

// The buttons each toolbar offers. The main toolbar's list is of the
// commands it does not offer; the child frames' lists are of those they do.
// A command a list names that the catalogue lacks (33084) never shows.
// 128: main toolbar
constexpr UINT kOffered128[] = {
    32888, 32919, 32915, 32775, 32830, 33056, 32980, 32846, 32861, 32772, 32773, 32921, 32950, 32955, 32922,
    32951, 32956, 32862, 32863, 33052, 33053, 33055, 33054, 32926, 32998, 32964, 32928, 32852, 32930, 33032,
    33000, 33033, 33078, 33050, 33051, 32934, 32935, 32937, 33005, 32944, 32943, 32946, 33029, 32967, 32867,
    32868, 32870, 32871, 32917, 32916, 32875, 32880, 32881, 32884, 32885, 32874, 32886, 32873, 32892, 32850,
    32949, 32961, 32851, 32962, 32872, 32801, 32802, 33047, 33048, 32780, 32794, 32995, 32793, 32786, 32797,
    32798, 32795, 32821, 32869, 32882, 32883, 32876, 32877, 32878, 32879, 32929, 33025, 32999, 33001, 33023,
    33034, 33035, 33079, 33022, 33024, 33027, 32923, 32952, 32864, 32957, 32958, 32865, 32953, 32924, 32959,
    32947, 33218, 32936, 33018, 32931, 32960, 32789, 32905, 33036, 32893, 59662, 59663, 59664, 59665, 59671,
    59666, 59672, 59667, 59668, 59673, 59669, 59670, 33037, 33038, 33039, 33040, 33041, 33042, 33043, 33044,
    33073, 33074, 33075, 33084, 32837
};
// 130: Display
constexpr UINT kOffered130[] = {
    32779, 32780, 57607, 32789, 57634, 32787, 32788, 32792, 57642, 32799, 32800, 32803, 32804, 32854, 32855,
    32809, 32810, 32812, 59654, 59655, 59652, 59653, 32813, 32814, 32816, 32853, 32815, 32817, 32818, 32819,
    32820, 32822, 32825, 32827, 32828, 32829, 32857, 32842, 32989, 32919, 32915, 32918, 32963
};
// 131: Edit
constexpr UINT kOffered131[] = {
    32779, 32780, 57607, 57643, 57644, 57635, 57634, 57642, 57637, 32786, 32785, 32787, 32788, 32995, 32789,
    32790, 33252, 32792, 32791, 32793, 32795, 32794, 32796, 32797, 32798, 32799, 32801, 32802, 32803, 32804,
    32854, 32807, 32808, 32855, 32809, 32810, 32811, 32812, 59654, 59655, 59652, 59653, 32816, 32853, 32815,
    32817, 32818, 32819, 32838, 32977, 32991, 32857, 32842, 32989, 32919, 32918, 32963, 32915
};
// 132: Report
constexpr UINT kOffered132[] = {
    32779, 32780, 57607, 57612, 32784, 32787, 32788, 32792, 32799, 32800, 32803, 57642, 32804, 32854, 32855,
    32810, 32811, 32812, 59654, 59655, 59652, 59653, 32813, 32814, 32816, 32853, 32817, 32818, 32819, 32820,
    32825, 32826, 32827, 32828, 32829, 32857, 32842, 32989, 32919, 32920, 32915, 32918, 32963
};
// 133: Query
constexpr UINT kOffered133[] = {
    32779, 32780, 57607, 57643, 57644, 57635, 57634, 57642, 57637, 32789, 32790, 32792, 32791, 32796, 32810,
    32853, 32818, 32819, 32820, 32821, 32822, 32824, 32850, 32851, 32852, 32827, 32828, 32826, 32829, 33219,
    32989, 32823, 32915
};
// 135: Command Query
constexpr UINT kOffered135[] = {
    32779, 32780, 57607, 57643, 57644, 57635, 57634, 57642, 57637, 32790, 32792, 32791, 32796, 32810, 32853,
    32817, 32819, 32820, 32821, 32822, 32827, 32828, 32826, 32829, 33219, 32989, 32915
};
// 143: Saved Queries
constexpr UINT kOffered143[] = {
    32779, 32780, 32853, 32817, 32818, 32821, 32822, 32827, 32828, 32826, 32829, 32989, 32915
};
// 142: Edit Secondary Record
constexpr UINT kOffered142[] = {
    32777, 32779, 32780, 57607, 57643, 57644, 57635, 57634, 57642, 57637, 32786, 32785, 32789, 32790, 33252,
    32792, 32791, 32793, 32794, 32796, 32797, 32798, 32788, 32795, 32995, 32802, 32853, 32853, 32977, 32991,
    32857, 32989, 32919, 32915, 32918, 32963
};
// 134: Record Skeleton Editor
constexpr UINT kOffered134[] = {
    32779, 32780, 57643, 57644, 57635, 57634, 57642, 57637, 32786, 32785, 32789, 32790, 32792, 32791, 32793,
    32794, 32796, 32797, 32798, 32795, 32995, 32862, 33054, 32863, 32864, 32865, 32977, 32991, 32857, 32989,
    32919, 32915
};
// 138: View Log File
constexpr UINT kOffered138[] = {
    32779, 32780, 57607, 32792, 57634, 32839, 32857, 32915
};
// 146: View Exception File
constexpr UINT kOffered146[] = {
    32779, 32780, 57607, 32792, 57634, 32857, 32915
};
// 139: Textbase Information
constexpr UINT kOffered139[] = {
    32779, 32780, 57607, 32792, 57634, 57642, 32815, 32823, 32807, 33019, 33020, 33021, 32836, 32857, 32915
};
// 136: Images
constexpr UINT kOffered136[] = {
    32779, 32780, 57607, 59654, 59655, 59652, 59653, 32853, 32869, 32882, 32883, 32876, 32877, 32878, 32879,
    32842, 32867, 32868, 32870, 32871, 32872, 32880, 32881, 32884, 32915, 32917, 32916, 32918, 32963
};
// 137: Thumbnail
constexpr UINT kOffered137[] = {
    32779, 32780, 57607, 59654, 59655, 59652, 59653, 32853, 32842, 32885, 32881, 32886, 32915, 32918, 32963
};
// 144: Image Annotation
constexpr UINT kOffered144[] = {
    32779, 32780, 57607, 32888, 57642, 59654, 59655, 59652, 59653, 32853, 32869, 32882, 32883, 32892, 33036,
    32893, 59662, 59663, 59664, 59665, 59671, 59666, 59672, 59667, 59668, 59673, 59669, 59670, 32905, 32842,
    32867, 32868, 32870, 32871, 32872, 32880, 32881, 32892, 32915, 32918, 32963
};
// 140: Menu Screen
constexpr UINT kOffered140[] = {
    32848, 57643, 57644, 57635, 57634, 57642, 57637, 32789, 32779, 32780, 32989, 32847, 32915
};
// 147: Form Designer
constexpr UINT kOffered147[] = {
    32789, 57635, 57634, 57637, 59654, 59655, 59652, 59653, 32853, 32921, 33052, 32922, 32923, 32924, 33218,
    57643, 57644, 32926, 32998, 32928, 32964, 33032, 33000, 33033, 33078, 33050, 32929, 33025, 32999, 33001,
    33023, 33034, 33035, 33079, 32930, 33018, 32931, 32960, 32934, 32935, 32937, 32936, 33005, 32944, 32943,
    32946, 33037, 33038, 33039, 33040, 33041, 33042, 33043, 33044, 32779, 32780, 32857, 32989, 32915
};
// 148: Query Screen Designer
constexpr UINT kOffered148[] = {
    32789, 57635, 57634, 57637, 32929, 33022, 33023, 33024, 33034, 33035, 33079, 33018, 32960, 32950, 33053,
    32951, 32952, 32947, 32953, 57643, 57644, 32961, 32964, 32949, 32928, 33032, 33033, 33078, 33051, 33005,
    33029, 32943, 32946, 33037, 33038, 33039, 33040, 33041, 33042, 33043, 33044, 32779, 32780, 32989, 32915
};
// 141: Menu Screen Designer
constexpr UINT kOffered141[] = {
    32789, 57635, 57634, 57637, 33018, 32955, 33055, 32956, 32957, 32958, 32959, 57643, 57644, 32929, 33027,
    33023, 33034, 33035, 33079, 33048, 32962, 32964, 32928, 33051, 33032, 33033, 33078, 33047, 33005, 32967,
    32943, 32946, 32779, 32780, 33037, 33038, 33039, 33040, 33042, 33043, 33044, 32989, 32915
};
// 153: Preview
constexpr UINT kOffered153[] = {
    32789, 59654, 59655, 59652, 59653, 32857, 32989, 32915
};
// 145: View Check Textbase Report File
constexpr UINT kOffered145[] = {
    32779, 32780, 57607, 32792, 57634, 32857, 32915
};
// 170: TrellicNet
constexpr UINT kOffered170[] = {
    32779, 32780, 57607, 32792, 33073, 33074, 33075, 33081, 32915
};
// 171: TrellicNet catalogue
constexpr UINT kOffered171[] = {
    32779, 32780, 57607, 32792, 33073, 33074, 33075, 33081, 33084, 32915
};
// 174: Textbase List
constexpr UINT kOffered174[] = {
    32779, 32780, 57607, 32792, 57634, 32915
};

// The buttons each toolbar shows when it has no saved layout
// (ID_TOOLBAR_SEPARATOR for a separator).
// 128: main toolbar
constexpr UINT kDefault128[] = {
    57601, 57602, 33028, 32817, 32790, 32822, 33028, 32799, 33028, 32810, 32920, 57607, 33028, 57667, 57669
};
// 130: Display
constexpr UINT kDefault130[] = {
    59652, 59655, 59654, 59653, 33028, 32800, 32799, 33028, 32825, 33028, 32813, 32814, 33028, 32812, 33028,
    32919, 32989, 33028, 32915
};
// 131: Edit
constexpr UINT kDefault131[] = {
    32799, 32802, 33028, 59655, 59654, 33028, 57635, 57634, 57637, 32785, 33028, 32977, 33028, 32812, 33028,
    32919, 32989, 33028, 32915
};
// 132: Report
constexpr UINT kDefault132[] = {
    32811, 33028, 59652, 59655, 59654, 59653, 33028, 32800, 32799, 33028, 32825, 33028, 32813, 32814, 33028,
    32812, 33028, 32919, 32989, 33028, 32915
};
// 133: Query
constexpr UINT kDefault133[] = {
    32820, 32821, 33028, 32850, 33028, 32823, 32989, 33028, 32915
};
// 135: Command Query
constexpr UINT kDefault135[] = {
    32820, 32821, 33028, 32915
};
// 143: Saved Queries
constexpr UINT kDefault143[] = {
    32817, 33028, 32915
};
// 142: Edit Secondary Record
constexpr UINT kDefault142[] = {
    32802, 33028, 57635, 57634, 57637, 32785, 33028, 32977, 33028, 32919, 32989, 33028, 32915
};
// 134: Record Skeleton Editor
constexpr UINT kDefault134[] = {
    32862, 32863, 33028, 57635, 57634, 57637, 32785, 33028, 32989, 33028, 32915
};
// 138: View Log File
constexpr UINT kDefault138[] = {
    32792, 33028, 32915
};
// 146: View Exception File
constexpr UINT kDefault146[] = {
    57607, 33028, 32792, 33028, 32915
};
// 139: Textbase Information
constexpr UINT kDefault139[] = {
    57607, 33028, 32792, 33028, 32915
};
// 136: Images
constexpr UINT kDefault136[] = {
    59655, 32868, 32867, 59654, 33028, 32872, 32870, 32871, 33028, 32917, 32916, 33028, 32880, 32881, 33028,
    32884, 33028, 32915
};
// 137: Thumbnail
constexpr UINT kDefault137[] = {
    59655, 59654, 33028, 32885, 32886, 32881, 33028, 32915
};
// 144: Image Annotation
constexpr UINT kDefault144[] = {
    32892, 33028, 59655, 32868, 32867, 59654, 33028, 32872, 32870, 32871, 33028, 32915
};
// 140: Menu Screen
constexpr UINT kDefault140[] = {
    32847, 32989, 33028, 32915
};
// 147: Form Designer
constexpr UINT kDefault147[] = {
    32921, 32922, 33028, 32930, 33028, 59652, 59655, 59654, 59653, 33028, 32926, 32998, 32964, 33028, 57635,
    57634, 57637, 33028, 33005, 32944, 33028, 32989, 33028, 32915
};
// 148: Query Screen Designer
constexpr UINT kDefault148[] = {
    32950, 32951, 33028, 32961, 32964, 33028, 57635, 57634, 57637, 33028, 33005, 33029, 33028, 32989, 33028,
    32915
};
// 141: Menu Screen Designer
constexpr UINT kDefault141[] = {
    32955, 32956, 33028, 32962, 32964, 33028, 57635, 57634, 57637, 33028, 33005, 32967, 33028, 32989, 33028,
    32915
};
// 153: Preview
constexpr UINT kDefault153[] = {
    59652, 59655, 59654, 59653, 33028, 32989, 33028, 32915
};
// 145: View Check Textbase Report File
constexpr UINT kDefault145[] = {
    57607, 33028, 32792, 33028, 32915
};
// 170: TrellicNet
constexpr UINT kDefault170[] = {
    33073, 33074, 33075, 33081, 33028, 32792, 33028, 57607, 33028, 32915
};
// 171: TrellicNet catalogue
constexpr UINT kDefault171[] = {
    33073, 33074, 33075, 33081, 33028, 32792, 33028, 57607, 33028, 33084, 33028, 32915
};
// 174: Textbase List
constexpr UINT kDefault174[] = {
    57607, 33028, 32792, 33028, 32915
};

// Ties each toolbar id to its list for IsButtonAllowed. Rows are found by id, so their order
// carries no meaning, but the ids run in the same order as in kDefaults, which makes the two
// tables easy to compare. A new toolbar needs a row in both. Without one here it would accept
// separators and nothing else, because an id that is not found gives an empty list. The row for
// 128 is the exception in sense: its list holds what that bar refuses, so adding a command to it
// takes the button away.
constexpr ButtonList kOffered[] = {
    {128, kOffered128},
    {130, kOffered130},
    {131, kOffered131},
    {132, kOffered132},
    {133, kOffered133},
    {135, kOffered135},
    {143, kOffered143},
    {142, kOffered142},
    {134, kOffered134},
    {138, kOffered138},
    {146, kOffered146},
    {139, kOffered139},
    {136, kOffered136},
    {137, kOffered137},
    {144, kOffered144},
    {140, kOffered140},
    {147, kOffered147},
    {148, kOffered148},
    {141, kOffered141},
    {153, kOffered153},
    {145, kOffered145},
    {170, kOffered170},
    {171, kOffered171},
    {174, kOffered174},
};
// Ties each toolbar id to its starting layout for GetDefaultButtons. Here the order inside a list
// matters, since 33028 stands between the groups it separates and may occur several times. Every
// other id in a layout is also one its toolbar allows: 143 starts with 32817 and 32915, both in
// kOffered143, and the commands of 128 are all absent from kOffered128. That agreement is kept by
// hand, as nothing compares the tables, so a command withdrawn from a toolbar must be taken out of
// its default layout too.
constexpr ButtonList kDefaults[] = {
    {128, kDefault128},
    {130, kDefault130},
    {131, kDefault131},
    {132, kDefault132},
    {133, kDefault133},
    {135, kDefault135},
    {143, kDefault143},
    {142, kDefault142},
    {134, kDefault134},
    {138, kDefault138},
    {146, kDefault146},
    {139, kDefault139},
    {136, kDefault136},
    {137, kDefault137},
    {144, kDefault144},
    {140, kDefault140},
    {147, kDefault147},
    {148, kDefault148},
    {141, kDefault141},
    {153, kDefault153},
    {145, kDefault145},
    {170, kDefault170},
    {171, kDefault171},
    {174, kDefault174},
};

// Looks a toolbar up in either table by walking the rows until an id matches. It works on
// whichever table the caller passes, so the rules for offered and default lists stay with the
// callers. What comes back is a view into the static arrays; no ids are copied and the caller has
// nothing to free. With two dozen rows a plain scan is enough, and the tables need not be sorted.
std::span<const UINT> FindList(std::span<const ButtonList> lists, UINT toolbarId) {
  for (const ButtonList& list : lists) {
    // The first match ends the search, so a second row with the same toolbar id would be ignored
    // without notice. Each id must therefore have a single row per table.
    if (list.toolbarId == toolbarId) return list.commands;
  }
  // An unknown toolbar gives an empty span rather than an error, and both callers can use it as it
  // is: a membership test on it is false, and a loop over it runs no times. The result does not
  // tell an unknown toolbar from one whose list is empty, but no list in these tables is empty.
  return {};
}

// Membership test behind IsButtonAllowed. It says only whether the id occurs in the list; whether
// that means the button is offered or refused is for the caller to decide, because the main
// toolbar reads its list the other way round.
bool Contains(std::span<const UINT> list, UINT command) {
  // The lists are grouped by purpose and not sorted by number, so a linear search is needed; a
  // binary search would miss ids. An id that occurs twice, such as 32853 in the list for 142,
  // gives the same answer as one that occurs once. On an empty list begin and end are equal, so
  // the result is false.
  return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

// Hands out a view of the whole table in its stored order, the separator's row included. That row
// comes first and has a null picture, so a caller that walks the rows must test the picture before
// using it as a name. The table is constant and lives as long as the program, so the span may be
// kept, but the rows cannot be changed through it.
std::span<const ToolbarButton> fwToolbarCatalogue() { return kCatalogue; }

// Finds the drawing for a command by scanning the catalogue and passing the row's picture name to
// fwToolbarPicture. For example, 57634 finds the row named "copy" and yields the icon at
// :/toolbar/copy.svg. Several commands may share a drawing: 33052 and 33055 both lead to
// "close-window". The toolbar plays no part here, so a command looks the same on every bar, and an
// icon coming back does not mean that a given bar allows the command.
QIcon fwToolbarIcon(UINT command) {
  for (const ToolbarButton& button : kCatalogue) {
    // The picture test keeps a null name away from fwToolbarPicture, which would build a path from
    // it without checking. The separator, 33028, is the row this matters for: its id matches, its
    // picture is null, and the scan goes on to the end and falls through to the empty icon.
    if (button.command == command && button.picture) return fwToolbarPicture(button.picture);
  }
  // A null QIcon is the answer both for the separator and for an id without a catalogue row, such
  // as 33084. Callers can tell with isNull() that there is nothing to draw, but not which of the
  // two cases they have.
  return {};
}

// Turns a bare picture name from the catalogue into an icon. The name has neither folder nor
// extension, since both are added here; "zoom-in" becomes :/toolbar/zoom-in.svg. It must be a
// null-terminated string and not null, a condition fwToolbarIcon checks before it calls.
QIcon fwToolbarPicture(const char* name) {
  // The leading ":/" sends Qt to the resources built into the program rather than to the disk, so
  // a picture named in the catalogue also has to be in the resources under exactly this path.
  // Nothing here reports a name that has no file. QLatin1String wraps the characters without
  // converting them first, which is enough for the plain ASCII names of the catalogue.
  return QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(name)));
}

// Decides whether a toolbar may carry a command, from three things in turn: the separator, the
// toolbar's list, and how that list is to be read. Examples: on 130, 32799 is listed and allowed,
// while 57635 is not listed and is refused; on 128, 32888 is listed and so refused, while 57601 is
// not listed and so allowed. The catalogue is not consulted, so true does not promise that the
// command has a row or a picture: 33084 is allowed on 171 and has neither.
bool CTNGToolBar::IsButtonAllowed(UINT toolbarId, UINT command) {
  // This must come before the list is read. The offered lists do not name the separator, so on
  // every toolbar but the main one the membership test would refuse it, and the default layouts,
  // which use it between groups, would hold an entry their own toolbar does not allow. It also
  // holds for a toolbar id without a row.
  if (command == ID_TOOLBAR_SEPARATOR) return true;
  // For an id without a row this is empty, and the two returns below then differ: the ordinary
  // reading refuses every command, whereas the main toolbar's reading would accept every one. The
  // row for 128 is thus what keeps editing and design commands off the main toolbar.
  const std::span<const UINT> list = FindList(kOffered, toolbarId);
  // The main toolbar takes whatever it does not exclude, so a command newly added to the catalogue
  // is allowed there at once, unless it is also added to kOffered128. The same goes for any number
  // at all, even one the catalogue does not know, so a caller offering choices should draw them
  // from the catalogue.
  if (toolbarId == IDR_MAIN_TOOLBAR) return !Contains(list, command);
  // The other toolbars work by inclusion: a new command stays unavailable on each of them until
  // its id is put in that toolbar's list.
  return Contains(list, command);
}

// Returns the starting layout as stored, separators included and in order. The ids are not
// filtered through IsButtonAllowed or the catalogue, so the layout for 171 still contains 33084,
// which has no row to build a button from. An unknown toolbar gets an empty layout. The span
// points at constant data, so a layout the user can change needs its own copy.
std::span<const UINT> CTNGToolBar::GetDefaultButtons(UINT toolbarId) { return FindList(kDefaults, toolbarId); }
