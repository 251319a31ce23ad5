// The static class table: property rows, method rows with their exports' ordinals and
// argument signatures, and the exclusion masks of the common members.
#include "classes/class_table.h"

namespace merok::adt {
namespace {

// clang-format off
constexpr AdtPropertyEntry kObjectProperties[] = {
    {"Enabled", 1, 0, 10},
    {"ForeColor", 2, 0, 2},
    {"BackColor", 2, 0, 1},
    {"Text", 6, 0, 3},
    {"Transparent", 1, 0, 4},
    {"Justify", 1, 0, 5},
    {"LineStyle", 1, 0, 7},
    {"LineWidth", 1, 0, 8},
    {"LineColor", 2, 0, 9},
    {"Visible", 1, 0, 11},
    {"Left", 2, 0, 14},
    {"Right", 2, 0, 15},
    {"Top", 2, 0, 12},
    {"Bottom", 2, 0, 13},
    {"Width", 2, 0, 16},
    {"Height", 2, 0, 17},
    {"Name", 6, 0, 18},
    {"Cursor", 1, 0, 20},
    {"Description", 6, 0, 21},
    {"Layer", 1, 0, 22},
    {"FontName", 6, 0, 23},
    {"FontSize", 1, 0, 24},
    {"FontStyle", 1, 0, 25},
    {"DDEClientServer", 6, 0, 26},
    {"DDEClientTopic", 6, 0, 27},
    {"DDEClientItem", 6, 0, 28},
    {"DDEClientMode", 1, 0, 29},
    {"DDEClientTimeOut", 1, 0, 30},
    {"DDEServerEnable", 1, 0, 32},
    {"DDEServerActive", 1, 0, 33},
    {"DDEClientDataType", 1, 0, 41},
    {"DDEClientStatus", 1, 0, 44},
    {"TabIndex", 1, 0, 45},
    {"TabStop", 1, 0, 46},
    {"Parent", 6, 0, 48},
    {"", 0, 0, 0},
};
// Rows stand in step with kCommonMethodMasks: row n is withheld by mask n, so a row inserted or
// moved here needs the same change there. New carries ordinal 0 and its signature starts with N,
// which ParseSignature turns into kOwnClassObject. DoEventArgs ends in '*', which marks a variable
// argument list after its one String. The ordinals are not in step with the row order
// (FindProperty is 375 between 330 and 331), so take a row's number from the row and not from its
// position.
constexpr AdtMethodEntry kObjectMethods[] = {
    {"New", "N:SIIIII", 0, ""},
    {"Class", "S:", 300, "OBJADTCLASS"},
    {"Move", "I:LL", 301, "OBJADTMOVE"},
    {"Position", "I:LLLL", 302, "OBJADTPOSITION"},
    {"FontSelect", "I:", 303, "OBJADTFONTSELECT"},
    {"GetScript", "S:S", 304, "OBJADTGETSCRIPT"},
    {"SetScript", "I:SS", 305, "OBJADTSETSCRIPT"},
    {"DoEvent", "I:S", 314, "OBJADTDOEVENT"},
    {"DDEClientRequest", "I:", 315, "OBJADTDDECLIENTLINKREQUEST"},
    {"DDEClientExecute", "I:S", 316, "OBJADTDDECLIENTLINKEXECUTE"},
    {"DDEClientPoke", "I:", 317, "OBJADTDDECLIENTLINKPOKE"},
    {"CursorLoad", "I:S", 318, "OBJADTLOADCURSOR"},
    {"LinkDataSet", "I:S", 319, "OBJADTSETPROPERTYDATA"},
    {"GetADTaddr", "L:", 320, "OBJADTGETADTADDR"},
    {"ClipboardCopy", "I:I", 321, "QLCLP_COPY"},
    {"ClipboardPaste", "I:I", 322, "QLCLP_PASTE"},
    {"GetHandle", "L:", 323, "OBJADTGETHANDLE"},
    {"SetProperty", "I:SS", 325, "QLSETPROPERTYVALUE"},
    {"GetProperty", "S:S", 326, "QLGETPROPERTYVALUE"},
    {"DoEventArgs", "I:S*", 327, "_OBJADTDOEVENTARGS"},
    {"DDEUseData", "I:", 328, "OBJADTDDEUSEDATA"},
    {"CursorCopy", "I:S", 329, "OBJADTCOPYCURSOR"},
    {"FindEvent", "S:SI", 330, "OBJADTFINDEVENT"},
    {"FindProperty", "S:SI", 375, "OBJADTFINDPROPERTY"},
    {"findLink", "S:SII", 331, "OBJADTFINDLINK"},
    {"Repaint", "I:", 332, "OBJADTREPAINT"},
};
// No properties of its own: the closing row of zeros is the sole element, and the class row in
// kClasses gives the count as 0. The array exists because C++ has no zero-length arrays and the
// rows of kClasses all point at a property table, even when it holds nothing.
constexpr AdtPropertyEntry kStaticTextProperties[] = {
    {"", 0, 0, 0},
};
// Serves both Rectangle (type 3) and Ellipse (type 5), so a change here alters both classes. The
// closing row of zeros is not counted: kClasses says 5 for these five rows, and a new row needs
// that count raised in both class rows.
constexpr AdtPropertyEntry kRectangleProperties[] = {
    {"PictureAutoSize", 1, 0, 47},
    {"CornerRounding", 1, 0, 800},
    {"Pattern", 1, 0, 801},
    {"PatternColor", 2, 0, 802},
    {"PictureJustify", 1, 0, 40},
    {"", 0, 0, 0},
};
// Method tables have no closing row, unlike the property tables, so the count in kClasses is what
// bounds a walk over them. These two rows reappear with the same ordinals, 346 and 324, in the
// Group, CommandButton and AppWindow tables; a change of export or signature has to be made in all
// four.
constexpr AdtMethodEntry kRectangleMethods[] = {
    {"PictureCopy", "I:S", 346, "OBJADTPICTURECOPY"},
    {"PictureLoad", "I:S", 324, "OBJADTPICTURELOAD"},
};
// LineObject has no method table: its class row pairs the method count 0 with a null pointer, so
// code that walks methods must go by the count before it touches the pointer.
constexpr AdtPropertyEntry kLineObjectProperties[] = {
    {"Arrows", 1, 0, 1100},
    {"StartX", 1, 0, 1101},
    {"StartY", 1, 0, 1102},
    {"EndX", 1, 0, 1103},
    {"EndY", 1, 0, 1104},
    {"", 0, 0, 0},
};
// AutoDisable is id 1301 here and 908 in the Link table. A property name is therefore not enough
// to find an id; the class must be known first.
constexpr AdtPropertyEntry kTimerObjectProperties[] = {
    {"Interval", 2, 0, 1300},
    {"AutoDisable", 1, 0, 1301},
    {"", 0, 0, 0},
};
// The picture and pattern ids (47, 801, 802, 40) are the ones Rectangle uses, so a get or set that
// receives such an id cannot tell the class from the id alone. Hwnd is 19 here and in the other
// tables that list it, except for the data class.
constexpr AdtPropertyEntry kGroupProperties[] = {
    {"PictureAutoSize", 1, 0, 47},
    {"Pattern", 1, 0, 801},
    {"PatternColor", 2, 0, 802},
    {"PictureJustify", 1, 0, 40},
    {"Hwnd", 1, 0, 19},
    {"", 0, 0, 0},
};
// FindObject has the same name and signature as the AppWindow method but its own export and
// ordinal, 1401 against 928. Ordinals and property ids are separate number ranges: 1401 is also
// the id of OLEItem.
constexpr AdtMethodEntry kGroupMethods[] = {
    {"FindObject", "S:SI", 1401, "GROUPADTFINDOBJECT"},
    {"PictureCopy", "I:S", 346, "OBJADTPICTURECOPY"},
    {"PictureLoad", "I:S", 324, "OBJADTPICTURELOAD"},
};
// Id 300 is a property id and does not clash with ordinal 300 of the common Class method, since
// the two kinds of row are kept in separate tables. State is id 6 here, in OptionButton and in
// CheckBox.
constexpr AdtPropertyEntry kCommandButtonProperties[] = {
    {"CommandButtonStyle", 1, 0, 300},
    {"Hwnd", 1, 0, 19},
    {"State", 1, 0, 6},
    {"PictureAutoSize", 1, 0, 47},
    {"PictureJustify", 1, 0, 40},
    {"Default", 1, 0, 330},
    {"Cancel", 1, 0, 340},
    {"", 0, 0, 0},
};
// SetFocus is not a common method; each class that offers it lists it. Ordinal 312 with
// OBJADTSETFOCUS is repeated from table to table, while the data class has an export of its own,
// 3008.
constexpr AdtMethodEntry kCommandButtonMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
    {"PictureCopy", "I:S", 346, "OBJADTPICTURECOPY"},
    {"PictureLoad", "I:S", 324, "OBJADTPICTURELOAD"},
};
// Both rows reuse ids that other classes list too, so OptionButton has no id that belongs to it
// alone.
constexpr AdtPropertyEntry kOptionButtonProperties[] = {
    {"Hwnd", 1, 0, 19},
    {"State", 1, 0, 6},
    {"", 0, 0, 0},
};
constexpr AdtMethodEntry kOptionButtonMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// ThreeState, id 361, is the one row that CheckBox adds to what OptionButton lists.
constexpr AdtPropertyEntry kCheckBoxProperties[] = {
    {"Hwnd", 1, 0, 19},
    {"State", 1, 0, 6},
    {"ThreeState", 1, 0, 361},
    {"", 0, 0, 0},
};
constexpr AdtMethodEntry kCheckBoxMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// The ids run from 100 to 109 but the rows are not sorted by id, so a search by id has to scan the
// rows; a binary search would miss some. Contents, Sorted and ItemCount also exist in ComboBox
// under other ids (504, 505 and 501).
constexpr AdtPropertyEntry kListBoxProperties[] = {
    {"ItemCount", 1, 0, 101},
    {"ListBoxStyle", 1, 0, 100},
    {"MultiColumn", 1, 0, 107},
    {"Sorted", 1, 0, 108},
    {"VerticalScroll", 1, 0, 109},
    {"ItemSelected", 1, 0, 102},
    {"ItemSelCount", 1, 0, 103},
    {"ItemTopVisible", 1, 0, 104},
    {"Hwnd", 1, 0, 19},
    {"ColumnWidth", 1, 0, 105},
    {"Contents", 6, 0, 106},
    {"", 0, 0, 0},
};
// The X in "X:" of clear is not a result letter known to ParseSignature, so it falls to the
// default case and gives code 10, no result. In setTabStops the letters AI are one argument, an
// array of Integers, and not an array followed by an Integer: "I:AI" parses to the two entries 1
// and 0x2001.
constexpr AdtMethodEntry kListBoxMethods[] = {
    {"dir", "I:SI", 400, "LBADTDIR"},
    {"ItemAdd", "I:S", 401, "LBADTADDSTRING"},
    {"ItemDelete", "I:I", 402, "LBADTDELETESTRING"},
    {"ItemFind", "I:SI", 403, "LBADTFINDSTRING"},
    {"ItemGet", "S:I", 404, "LBADTGETSTRING"},
    {"ItemGetNextSel", "I:I", 406, "LBADTGETNEXTSEL"},
    {"ItemInsert", "I:SI", 407, "LBADTINSERTSTRING"},
    {"ItemSelect", "I:SI", 408, "LBADTSELECTSTRING"},
    {"clear", "X:", 422, "LBADTCLEAR"},
    {"ItemFindExact", "I:SI", 424, "LBADTFINDSTRINGEXACT"},
    {"ItemGetSelState", "I:I", 425, "LBADTGETSELECTIONSTATE"},
    {"ItemSelectRange", "I:III", 427, "LBADTSELITEMRANGE"},
    {"ItemSetSelState", "I:II", 429, "LBADTSETSELECTIONSTATE"},
    {"setTabStops", "I:AI", 430, "LBADTSETTABSTOPS"},
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// Names shared with ListBox have ids in the 500 range here, so the ids of one list class cannot be
// used on the other.
constexpr AdtPropertyEntry kComboBoxProperties[] = {
    {"ItemCount", 1, 0, 501},
    {"ComboBoxStyle", 1, 0, 500},
    {"Sorted", 1, 0, 505},
    {"AutoHScroll", 1, 0, 506},
    {"ItemSelected", 1, 0, 502},
    {"Hwnd", 1, 0, 19},
    {"Contents", 6, 0, 504},
    {"", 0, 0, 0},
};
// GetCharSel hands its two numbers back through by-reference arguments: "I:PIPI" parses to 1, 1,
// 1, where the first entry is the result and the other two lack the by-value flag. SetCharSel,
// "I:II", gives 1, 0x801, 0x801. Dropping a P would change how the argument is passed while the
// argument count stayed the same.
constexpr AdtMethodEntry kComboBoxMethods[] = {
    {"dir", "I:SI", 700, "CBADTDIR"},
    {"ItemAdd", "I:S", 701, "CBADTADDSTRING"},
    {"ItemDelete", "I:I", 702, "CBADTDELETESTRING"},
    {"ItemFind", "I:SI", 703, "CBADTFINDSTRING"},
    {"ItemInsert", "I:SI", 705, "CBADTINSERTSTRING"},
    {"ItemSelect", "I:SI", 706, "CBADTSELECTSTRING"},
    {"ItemGetSelectionState", "I:I", 707, "CBADTGETSEL"},
    {"SetCharSel", "I:II", 708, "CBADTSETCHARSEL"},
    {"ItemGet", "S:I", 709, "CBADTGETSTRING"},
    {"Clear", "X:", 710, "CBADTCLEAR"},
    {"ItemFindExact", "I:SI", 712, "CBADTFINDSTRINGEXACT"},
    {"GetCharSel", "I:PIPI", 713, "CBADTGETCHARSEL"},
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
    {"LimitText", "I:L", 715, "CBADTLIMITTEXT"},
};
// PasswordChar is a String property (type 6) among Integer ones. VerticalScroll and AutoHScroll
// are also properties of ListBox and ComboBox respectively, with different ids there (109 and 506
// against 407 and 409 here).
constexpr AdtPropertyEntry kTextBoxProperties[] = {
    {"Hwnd", 1, 0, 19},
    {"Modified", 1, 0, 401},
    {"LineCount", 1, 0, 403},
    {"PasswordChar", 6, 0, 402},
    {"MultiLine", 1, 0, 404},
    {"Filter", 1, 0, 405},
    {"VerticalScroll", 1, 0, 407},
    {"HorizontalScroll", 1, 0, 408},
    {"AutoHScroll", 1, 0, 409},
    {"AutoVScroll", 1, 0, 410},
    {"ReadOnly", 1, 0, 411},
    {"WantReturn", 1, 0, 412},
    {"ShowSelection", 1, 0, 413},
    {"", 0, 0, 0},
};
constexpr AdtMethodEntry kTextBoxMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
    {"CanUndo", "I:", 600, "EFADTCANUNDO"},
    {"Undo", "I:", 601, "EFADTUNDO"},
    {"EmptyUndo", "I:", 602, "EFADTEMPTYUNDO"},
    {"GetFirstVisibleLine", "I:", 603, "EFADTGETFIRSTVISIBLELINE"},
    {"GetCharSel", "I:PIPI", 605, "EFADTGETCHARSEL"},
    {"SetCharSel", "I:II", 606, "EFADTSETCHARSEL"},
    {"GetRect", "I:PIPIPIPI", 607, "EFADTGETRECT"},
    {"SetRect", "I:IIII", 608, "EFADTSETRECT"},
    {"LimitText", "I:L", 609, "EFADTLIMITTEXT"},
    {"FormatLines", "I:I", 610, "EFADTFMTLINES"},
    {"GetLine", "S:I", 611, "EFADTGETLINE"},
    {"LineFromChar", "I:I", 612, "EFADTLINEFROMCHAR"},
    {"LineIndex", "I:I", 613, "EFADTLINEINDEX"},
    {"LineLength", "I:I", 614, "EFADTLINELENGTH"},
    {"LineScroll", "I:II", 615, "EFADTLINESCROLL"},
    {"ReplaceSel", "I:S", 616, "EFADTREPLACESEL"},
    {"SetTabStops", "I:AI", 617, "EFADTSETTABSTOPS"},
};
// Value, Max and Min have consecutive ids, 203, 201 and 202, but in a different order from the
// rows; the row order carries no meaning for the ids.
constexpr AdtPropertyEntry kScrollBarProperties[] = {
    {"Hwnd", 1, 0, 19},
    {"ScrollBarStyle", 1, 0, 200},
    {"Value", 1, 0, 203},
    {"Max", 1, 0, 201},
    {"Min", 1, 0, 202},
    {"LargeChange", 1, 0, 204},
    {"SmallChange", 1, 0, 205},
    {"", 0, 0, 0},
};
constexpr AdtMethodEntry kScrollBarMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// Pattern and PatternColor have ids 705 and 706 here, not the 801 and 802 of Rectangle and Group,
// although PictureJustify and PictureAutoSize do share theirs. The ids from 700 to 715 coincide
// with ComboBox method ordinals, which is harmless because properties and methods are looked up in
// separate tables.
constexpr AdtPropertyEntry kAppWindowProperties[] = {
    {"ClientWidth", 2, 0, 700},
    {"ClientHeight", 2, 0, 701},
    {"WindowStyle", 1, 0, 703},
    {"Hwnd", 1, 0, 19},
    {"DesignerNotify", 1, 0, 704},
    {"DDEClientActivateOnOpen", 1, 0, 38},
    {"PictureJustify", 1, 0, 40},
    {"PictureAutoSize", 1, 0, 47},
    {"DDEClientActive", 1, 0, 43},
    {"Pattern", 1, 0, 705},
    {"PatternColor", 2, 0, 706},
    {"GridActive", 1, 0, 707},
    {"GridVisible", 1, 0, 708},
    {"GridColor", 2, 0, 709},
    {"GridWidth", 2, 0, 710},
    {"GridHeight", 2, 0, 711},
    {"WindowState", 1, 0, 712},
    {"ScaleMode", 1, 0, 713},
    {"MaxButton", 1, 0, 714},
    {"MinButton", 1, 0, 715},
    {"TitleBar", 1, 0, 716},
    {"SystemMenu", 1, 0, 717},
    {"TopMost", 1, 0, 718},
    {"HelpButton", 1, 0, 719},
    {"", 0, 0, 0},
};
// The first four rows use the exports shared by other classes or named for the screen's class, and
// the Menu methods take the item as an Integer. MenuInsert, "I:IISI", parses to 1, 0x801, 0x801,
// 0x806, 0x801, so the text is the third argument.
constexpr AdtMethodEntry kAppWindowMethods[] = {
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
    {"ClassName", "S:S", 910, "SCREENADTOBJECTCLASS"},
    {"PictureLoad", "I:S", 324, "OBJADTPICTURELOAD"},
    {"PictureCopy", "I:S", 346, "OBJADTPICTURECOPY"},
    {"MenuInsert", "I:IISI", 911, "SCREENMENUINSERT"},
    {"MenuDelete", "I:I", 912, "SCREENMENUDELETE"},
    {"MenuGetLevel", "I:I", 913, "SCREENMENUGETLEVEL"},
    {"MenuGetEnabled", "I:I", 914, "SCREENMENUGETENABLED"},
    {"MenuGetChecked", "I:I", 915, "SCREENMENUGETCHECKED"},
    {"MenuSetEnabled", "I:II", 916, "SCREENMENUSETENABLED"},
    {"MenuSetChecked", "I:II", 917, "SCREENMENUSETCHECKED"},
    {"MenuGetText", "S:I", 918, "SCREENMENUGETTEXT"},
    {"MenuSetText", "I:IS", 919, "SCREENMENUSETTEXT"},
    {"MenuGetAccelerator", "I:I", 920, "SCREENMENUGETACCELID"},
    {"MenuSetAccelerator", "I:II", 921, "SCREENMENUSETACCELID"},
    {"NextLink", "S:S", 922, "SCREENADTNEXTLINK"},
    {"SetSelectedState", "I:SI", 923, "SCREENADTSETSELECTSTATE"},
    {"GetSelectedState", "I:S", 924, "SCREENADTGETSELECTSTATE"},
    {"MostSelectedObject", "S:", 925, "SCREENADTFINDMOSTSELECTED"},
    {"ActiveControl", "S:", 926, "SCREENADTGETACTIVECONTROL"},
    {"FindSelectedObject", "S:SI", 927, "SCREENADTFINDSELECTED"},
    {"FindObject", "S:SI", 928, "SCREENADTFINDOBJECT"},
    {"MenuFindID", "I:III", 929, "SCREENMENUFINDID"},
};
// LineColor and LineWidth repeat the ids 9 and 8 of the common rows because the masks of those two
// common rows, 0x7eff3, contain the Link bit 0x4000. Without the rows here a Link would have
// neither property.
constexpr AdtPropertyEntry kLinkProperties[] = {
    {"LineColor", 2, 0, 9},
    {"LineWidth", 1, 0, 8},
    {"Cause", 6, 0, 900},
    {"Order", 1, 0, 901},
    {"FromName", 6, 0, 902},
    {"FromColumn", 6, 0, 903},
    {"ToName", 6, 0, 904},
    {"ToColumn", 6, 0, 905},
    {"FromClass", 6, 0, 906},
    {"ToClass", 6, 0, 907},
    {"AutoDisable", 1, 0, 908},
    {"ValidBehaviors", 6, 0, 910},
    {"", 0, 0, 0},
};
// Link has its own New because it takes other arguments than the common one: two Strings and four
// Integers against one String and five Integers. The common row is withheld from Link by bit
// 0x4000 in its mask 0x14000.
constexpr AdtMethodEntry kLinkMethods[] = {
    {"New", "N:SSIIII", 0, ""},
    {"SetBehavior", "I:S", 801, "LINKADTSETBEHAVIOR"},
};
// Matrix has nothing to list, and the common properties do not fill the gap: each of the 35 common
// masks contains its bit, 0x10000. PropertyClassForType answers null for it.
constexpr AdtPropertyEntry kMatrixProperties[] = {
    {"", 0, 0, 0},
};
// Its own New takes no arguments and replaces the common one, which mask 0x14000 withholds from
// type 29. Double, Date, Time and DateTime cells share one signature, so the export is what tells
// them apart; a wrong export name would not show up as an argument mismatch. getCellAsString,
// "I:LLPSPL", parses to 1, 0x802, 0x802, 6, 2: row and column by value, then a String and a Long
// by reference.
constexpr AdtMethodEntry kMatrixMethods[] = {
    {"New", "N:", 0, ""},
    {"addRow", "I:LL", 1000, "MATRIXADTADDROW"},
    {"addColumn", "I:LL", 1001, "MATRIXADTADDCOLUMN"},
    {"deleteRow", "I:L", 1002, "MATRIXADTDELETEROW"},
    {"deleteColumn", "I:L", 1003, "MATRIXADTDELETECOLUMN"},
    {"numRows", "L:", 1004, "MATRIXADTNUMROWS"},
    {"numColumns", "L:", 1005, "MATRIXADTNUMCOLUMNS"},
    {"markRow", "I:L", 1006, "MATRIXADTMARKROW"},
    {"markColumn", "I:L", 1007, "MATRIXADTMARKCOLUMN"},
    {"unmarkRow", "I:L", 1008, "MATRIXADTUNMARKROW"},
    {"unmarkColumn", "I:L", 1009, "MATRIXADTUNMARKCOLUMN"},
    {"deleteMarkedRows", "I:", 1010, "MATRIXADTDELETEMARKEDROWS"},
    {"deleteMarkedColumns", "I:", 1011, "MATRIXADTDELETEMARKEDCOLUMNS"},
    {"locateMarkedRow", "I:LPL", 1012, "MATRIXADTLOCATEMARKEDROW"},
    {"locateMarkedColumn", "I:LPL", 1013, "MATRIXADTLOCATEMARKEDCOLUMN"},
    {"locateUnmarkedRow", "I:LPL", 1014, "MATRIXADTLOCATEUNMARKEDROW"},
    {"locateUnmarkedColumn", "I:LPL", 1015, "MATRIXADTLOCATEUNMARKEDCOLUMN"},
    {"getRowInfo", "I:LPI", 1016, "MATRIXADTGETROWINFO"},
    {"getColumnInfo", "I:LPI", 1017, "MATRIXADTGETCOLUMNINFO"},
    {"moveRow", "I:LL", 1018, "MATRIXADTMOVEROW"},
    {"moveColumn", "I:LL", 1019, "MATRIXADTMOVECOLUMN"},
    {"swapRows", "I:LL", 1020, "MATRIXADTSWAPROWS"},
    {"swapColumns", "I:LL", 1021, "MATRIXADTSWAPCOLUMNS"},
    {"swapCells", "I:LLLL", 1022, "MATRIXADTSWAPCELLS"},
    {"copyRow", "I:LL", 1023, "MATRIXADTCOPYROW"},
    {"copyColumn", "I:LL", 1024, "MATRIXADTCOPYCOLUMN"},
    {"copyCell", "I:LLLL", 1025, "MATRIXADTCOPYCELL"},
    {"initCell", "I:LL", 1026, "MATRIXADTINITCELL"},
    {"setCellString", "I:LLS", 1027, "MATRIXADTSETCELLSTRING"},
    {"setCellLong", "I:LLL", 1028, "MATRIXADTSETCELLLONG"},
    {"setCellDouble", "I:LLD", 1029, "MATRIXADTSETCELLDOUBLE"},
    {"setCellDate", "I:LLD", 1030, "MATRIXADTSETCELLDATE"},
    {"setCellTime", "I:LLD", 1031, "MATRIXADTSETCELLTIME"},
    {"setCellDateTime", "I:LLD", 1032, "MATRIXADTSETCELLDATETIME"},
    {"getCellAsString", "I:LLPSPL", 1033, "MATRIXADTGETCELLASSTRING"},
    {"getCellAsLong", "I:LLPLPL", 1034, "MATRIXADTGETCELLASLONG"},
    {"getCellAsDouble", "I:LLPDPL", 1035, "MATRIXADTGETCELLASDOUBLE"},
    {"getCellAsDate", "I:LLPDPL", 1036, "MATRIXADTGETCELLASDATE"},
    {"getCellAsTime", "I:LLPDPL", 1037, "MATRIXADTGETCELLASTIME"},
    {"getCellAsDateTime", "I:LLPDPL", 1038, "MATRIXADTGETCELLASDATETIME"},
    {"expunge", "I:", 1041, "MATRIXADTEXPUNGE"},
    {"detach", "I:", 1042, "MATRIXADTDETACH"},
    {"ExecQuery", "I:LL", 1043, "MATEXECQUERY"},
    {"ExecBrowse", "I:LS", 1045, "MATEXECBROWSE"},
    {"ExecQueryString", "I:LS", 1047, "MATEXECSQL"},
    {"xferCell", "I:LLLLL", 1049, "MATRIXADTXFERCELL"},
};
// Hwnd is id 1050 here where the other classes use 19. Object is id 99, the id that SetTarget
// neither hands to the designer nor reports as an empty reference. The count in kClasses is 36,
// again without the closing row.
constexpr AdtPropertyEntry kDataProperties[] = {
    {"Object", 6, 0, 99},
    {"VendorRetrieval", 6, 0, 1000},
    {"CurrentRow", 2, 0, 1001},
    {"AllowModify", 1, 0, 1002},
    {"AllowDelete", 1, 0, 1003},
    {"AllowInsert", 1, 0, 1004},
    {"Distinct", 1, 0, 1005},
    {"AutoQuery", 1, 0, 1011},
    {"EditState", 1, 0, 1013},
    {"ResultRowCount", 2, 0, 1014},
    {"QueryRowCount", 2, 0, 1034},
    {"ResultColumnCount", 2, 0, 1015},
    {"QueryColumnCount", 2, 0, 1016},
    {"JoinCount", 1, 0, 1017},
    {"SourceTableCount", 1, 0, 1018},
    {"Pattern", 1, 0, 1035},
    {"PatternColor", 2, 0, 1036},
    {"Connection", 6, 0, 1022},
    {"Contents", 6, 0, 1023},
    {"Adjustable", 1, 0, 1021},
    {"GridRowHeight", 1, 0, 1038},
    {"GridLabelHeight", 1, 0, 1039},
    {"ShowRowLines", 1, 0, 1029},
    {"ShowColumnLines", 1, 0, 1030},
    {"ShowColumnLabels", 1, 0, 1031},
    {"ShowTitleBar", 1, 0, 1028},
    {"CurrentColumn", 2, 0, 1012},
    {"DesignLimit", 2, 0, 1020},
    {"QueryLimit", 2, 0, 1019},
    {"HighPerformance", 1, 0, 1041},
    {"TitleBarHeight", 1, 0, 1042},
    {"LastVendorString", 6, 0, 1024},
    {"LastError", 6, 0, 1043},
    {"VerifyDelete", 1, 0, 1045},
    {"ShowStatusBar", 1, 0, 1046},
    {"Hwnd", 1, 0, 1050},
    {"", 0, 0, 0},
};
// Two exports are listed under two names each: SetResults and ResultSet (2125),
// ColumnContentsUnique and ColumnGetContentsUnique (2152). All four rows count towards the 118 in
// kClasses, and a lookup by ordinal meets the first of a pair. Repaint is listed although the
// common Repaint is not withheld from type 33, so both rows apply to this class. SetResults,
// "I:A", takes an array of any element type and parses to 1 and 0x2008.
constexpr AdtMethodEntry kDataMethods[] = {
    {"SourceTableNew", "I:SSS", 2100, "DBADDTABLENAME"},
    {"SourceTableClearList", "I:", 2101, "DBCLEARTABLENAMELIST"},
    {"SourceTableGet", "I:IPSPSPS", 2102, "DBGETTBLNAME"},
    {"JoinNew", "I:SSISS", 2103, "DBADDJOIN"},
    {"JoinClearList", "I:", 2104, "DBCLEARJOIN"},
    {"JoinGet", "I:IPSPSPIPSPS", 2105, "DBGETJOIN"},
    {"ColumnGetReference", "I:L", 2106, "DBGETCOLREF"},
    {"ColumnSetReference", "I:LI", 2107, "DBSETCOLREF"},
    {"ColumnGetGroup", "I:L", 2108, "DBGETCOLGROUP"},
    {"ColumnSetGroup", "I:LI", 2109, "DBSETCOLGROUP"},
    {"ColumnGetHidden", "I:L", 2110, "DBGETCOLHIDDEN"},
    {"ColumnSetHidden", "I:LI", 2111, "DBSETCOLHIDDEN"},
    {"ColumnGetName", "S:L", 2112, "DBGETCOLNAME"},
    {"ColumnSetName", "I:LS", 2113, "DBSETCOLNAME"},
    {"ColumnGetAlias", "S:L", 2114, "DBGETCOLALIAS"},
    {"ColumnSetAlias", "I:LS", 2115, "DBSETCOLALIAS"},
    {"ColumnGetSourceTable", "S:L", 2116, "DBGETCOLTABLE"},
    {"ColumnSetSourceTable", "I:LS", 2117, "DBSETCOLTABLE"},
    {"ColumnGetDataType", "S:L", 2118, "DBGETCOLTYPE"},
    {"ColumnSetDataType", "I:LS", 2119, "DBSETCOLTYPE"},
    {"ColumnGetPosition", "I:S", 2120, "DBGETCOLID"},
    {"ColumnGetLabel", "S:L", 2121, "DBGETCOLLABEL"},
    {"ColumnSetLabel", "I:LS", 2122, "DBSETCOLLABEL"},
    {"CellGetQuery", "S:LL", 2123, "DBGETQUERYCELL"},
    {"CellSetQuery", "I:LLS", 2124, "DBSETQUERYCELL"},
    {"SetResults", "I:A", 2125, "DBSETRESULTS"},
    {"ResultSet", "I:A", 2125, "DBSETRESULTS"},
    {"CellGetData", "S:LL", 2126, "DBGETRESULTCELL"},
    {"ExecuteQuery", "I:", 2127, "DBREFRESH"},
    {"ColumnRemove", "I:L", 2130, "DBADTDELETECOLUMN"},
    {"RowMarkForDelete", "L:L", 2131, "DBADTMARKROWDELETE"},
    {"RowOpen", "L:L", 2133, "DBADTOPENROW"},
    {"ExecuteVendorCommand", "I:S", 2135, "DBADTEXECUTECMD"},
    {"SourceTableSet", "I:ISSS", 2136, "DBSETTBLNAME"},
    {"JoinSet", "I:ISSISS", 2137, "DBSETJOIN"},
    {"SourceTableDestroy", "I:I", 2138, "DBDESTROYTABLENAME"},
    {"JoinDestroy", "I:I", 2139, "DBDESTROYJOIN"},
    {"ColumnGetSortDirection", "I:L", 2140, "DBGETCOLSORTDIRECTION"},
    {"ColumnSetSortDirection", "I:LI", 2141, "DBSETCOLSORTDIRECTION"},
    {"ColumnGetSortPriority", "I:L", 2142, "DBGETCOLSORTPRIORITY"},
    {"ColumnSetSortPriority", "I:LI", 2143, "DBSETCOLSORTPRIORITY"},
    {"RowNew", "L:", 2144, "DBADTOPENNEWROW"},
    {"RowRevert", "I:", 2145, "DBADTREVERTROW"},
    {"CellSetData", "I:LLS", 2146, "DBADTSETDATACELL"},
    {"CellRevert", "I:LL", 2148, "DBADTCELLREVERT"},
    {"ExecuteUpdate", "I:", 2149, "DBADTEXECUTEANY"},
    {"FormatCriteria", "S:LS", 2150, "DBFORMATCRITERIA"},
    {"ColumnContents", "S:L", 2151, "DBCOLUMNCONTENTS"},
    {"ColumnContentsUnique", "S:L", 2152, "DBCOLUMNCONTENTSUNIQUE"},
    {"ColumnGetContentsUnique", "S:L", 2152, "DBCOLUMNCONTENTSUNIQUE"},
    {"ColumnGetDraviCalc", "I:L", 2153, "DBCOLGETDRAVICALC"},
    {"ColumnGetUserCalc", "I:L", 2154, "DBCOLGETUSERCALC"},
    {"ColumnGetFormula", "S:L", 2155, "DBCOLGETFORMULA"},
    {"ColumnNew", "L:ISS", 2156, "DBADTCOLUMNNEW"},
    {"Browse", "I:ISIPI", 2157, "DBADTBROWSE"},
    {"ListObjects", "I:IS", 2158, "DBADTLISTOBJECTS"},
    {"DescribeObject", "I:ISSS", 2159, "DBADTDESCRIBEOBJECT"},
    {"ListCharsets", "I:IS", 2160, "DBADTLISTCHARSETS"},
    {"RegionSetBackColor", "I:ILL", 2161, "DBRGNSETBACKCOLOR"},
    {"RegionGetBackColor", "L:IL", 2162, "DBRGNGETBACKCOLOR"},
    {"RegionSetForeColor", "I:ILL", 2163, "DBRGNSETFORECOLOR"},
    {"RegionGetForeColor", "L:IL", 2164, "DBRGNGETFORECOLOR"},
    {"RegionSetPatternColor", "I:ILL", 2165, "DBRGNSETPATTERNCOLOR"},
    {"RegionGetPatternColor", "L:IL", 2166, "DBRGNGETPATTERNCOLOR"},
    {"RegionSetPattern", "I:ILI", 2167, "DBRGNSETPATTERN"},
    {"RegionGetPattern", "I:IL", 2168, "DBRGNGETPATTERN"},
    {"RegionSetFontName", "I:ILS", 2169, "DBRGNSETFONTNAME"},
    {"RegionGetFontName", "S:IL", 2170, "DBRGNGETFONTNAME"},
    {"RegionSetFontSize", "I:ILI", 2171, "DBRGNSETFONTSIZE"},
    {"RegionGetFontSize", "I:IL", 2172, "DBRGNGETFONTSIZE"},
    {"RegionSetFontStyle", "I:ILI", 2173, "DBRGNSETFONTSTYLE"},
    {"RegionGetFontStyle", "I:IL", 2174, "DBRGNGETFONTSTYLE"},
    {"RegionSetText", "I:ILS", 2175, "DBRGNSETTEXT"},
    {"RegionGetText", "S:IL", 2176, "DBRGNGETTEXT"},
    {"RegionSetGridWidth", "I:ILI", 2177, "DBRGNSETGRIDWIDTH"},
    {"RegionGetGridWidth", "I:IL", 2178, "DBRGNGETGRIDWIDTH"},
    {"RegionSetLineColor", "I:ILL", 2191, "DBRGNSETLINECOLOR"},
    {"RegionGetLineColor", "L:IL", 2192, "DBRGNGETLINECOLOR"},
    {"RegionSetLineStyle", "I:ILI", 2193, "DBRGNSETLINESTYLE"},
    {"RegionGetLineStyle", "I:IL", 2194, "DBRGNGETLINESTYLE"},
    {"RegionSetLineWidth", "I:ILI", 2195, "DBRGNSETLINEWIDTH"},
    {"RegionGetLineWidth", "I:IL", 2196, "DBRGNGETLINEWIDTH"},
    {"RegionSetEdgeColor", "I:ILIL", 2197, "DBRGNSETEDGECOLOR"},
    {"RegionGetEdgeColor", "L:ILI", 2198, "DBRGNGETEDGECOLOR"},
    {"RegionSetEdgeStyle", "I:ILII", 2199, "DBRGNSETEDGESTYLE"},
    {"RegionGetEdgeStyle", "I:ILI", 2200, "DBRGNGETEDGESTYLE"},
    {"RegionSetVisible", "I:ILI", 2201, "DBRGNSETVISIBLE"},
    {"RegionGetVisible", "I:IL", 2202, "DBRGNGETVISIBLE"},
    {"RegionSetJustify", "I:ILI", 2203, "DBRGNSETJUSTIFY"},
    {"RegionGetJustify", "I:IL", 2204, "DBRGNGETJUSTIFY"},
    {"ColumnSetReadOnly", "I:LI", 3000, "DBSETCOLREADONLY"},
    {"ColumnGetReadOnly", "I:L", 3001, "DBGETCOLREADONLY"},
    {"ColumnSetFormatString", "I:LS", 3002, "DBSETCOLFORMAT"},
    {"ColumnGetFormatString", "S:L", 3003, "DBGETCOLFORMAT"},
    {"Export", "I:ISS", 3004, "DBADTEXPORT"},
    {"PrintReport", "I:", 3005, "DBADTPRTREPORT"},
    {"PrintPreview", "I:", 3006, "DBADTPRTPREVIEW"},
    {"PrintSetup", "I:", 3007, "DBADTPRTSETUP"},
    {"SetFocus", "I:", 3008, "DBCELLSETFOCUS"},
    {"QueryDestroy", "I:", 3009, "DBQUERYDESTROY"},
    {"ResultDestroy", "I:", 3010, "DBRESULTDESTROY"},
    {"CheckFormula", "I:S", 3011, "DBCHECKFORMULA"},
    {"Replicate", "I:ISS", 3012, "DBADTREPLICATE"},
    {"ColumnSetFormula", "I:LS", 3013, "DBCOLSETFORMULA"},
    {"ColumnSetFormatType", "I:LI", 3014, "DBSETCOLFORMATTYPE"},
    {"ColumnGetFormatType", "I:L", 3015, "DBGETCOLFORMATTYPE"},
    {"Repaint", "I:", 3016, "DBADTREPAINT"},
    {"ExportToDbase", "I:SSSS", 3017, "DBADTEXPORTTODBASE"},
    {"ExportToParadox", "I:SSSS", 3018, "DBADTEXPORTTOPARADOX"},
    {"RightClickRegion", "L:", 3019, "DBADTRIGHTCLICKREGION"},
    {"ResultTransfer", "I:S", 3020, "DBRESULTTRANSFER"},
    {"CellSetDataFromResult", "I:LLSLL", 3021, "DBCELLSETDATAFROMRESULT"},
    {"CellSetQueryFromResult", "I:LLSLL", 3022, "DBCELLSETQUERYFROMRESULT"},
    {"CheckID", "I:S", 3023, "DBCHECKID"},
    {"CheckFormulaField", "I:SS", 3024, "DBCHECKFORMULAFIELD"},
    {"ColumnGetUniqueID", "L:L", 3025, "DBGETCOLUNIQUEID"},
    {"ColumnGetPositionFromID", "L:L", 3026, "DBGETCOLPOSFROMID"},
    {"RightClickColumn", "L:", 3027, "DBADTRIGHTCLICKCOLUMN"},
};
// Ids 1400 to 1405 are complete but out of order, with OLEClassName, 1404, first. The common Text
// is withheld from this class by bit 0x8000 of its mask.
constexpr AdtPropertyEntry kOleProperties[] = {
    {"OLEClassName", 6, 0, 1404},
    {"OLETopic", 6, 0, 1400},
    {"OLEItem", 6, 0, 1401},
    {"OLEMode", 1, 0, 1402},
    {"OLEType", 1, 0, 1403},
    {"OLEFormat", 1, 0, 1405},
    {"Hwnd", 1, 0, 19},
    {"", 0, 0, 0},
};
// OLEExecuteVerb takes the one argument in this table; the other signatures stop after the colon
// and parse to a single entry, the result.
constexpr AdtMethodEntry kOleMethods[] = {
    {"OLEExecuteVerb", "I:I", 1500, "OLEADTEDIT"},
    {"OLEInsertObject", "I:", 1501, "OLEADTINSERTOBJECT"},
    {"OLECreateNewLink", "I:", 1502, "OLEADTCREATENEWLINK"},
    {"OLEUpdateObject", "I:", 1503, "OLEADTUPDATEOBJECT"},
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// The five chart properties are followed by the shared Hwnd, id 19, which is not in the 1200
// range; code that picks the class by id range would miss it.
constexpr AdtPropertyEntry kChartProperties[] = {
    {"ChartSource", 6, 0, 1200},
    {"ChartTitle", 6, 0, 1201},
    {"ChartXTitle", 6, 0, 1202},
    {"ChartYTitle", 6, 0, 1203},
    {"ChartType", 1, 0, 1204},
    {"Hwnd", 1, 0, 19},
    {"", 0, 0, 0},
};
// SetColumnUsage and GetColumnUsage number the column with an Integer, whereas the Column methods
// of the data class take a Long.
constexpr AdtMethodEntry kChartMethods[] = {
    {"DrawChart", "I:", 1550, "CHTADTDRAWCHART"},
    {"SetColumnUsage", "I:II", 1551, "CHTADTSETCOLUSAGE"},
    {"GetColumnUsage", "I:I", 1552, "CHTADTGETCOLUSAGE"},
    {"EditChart", "I:", 1553, "CHTADTEDITCHART"},
    {"PrintChart", "I:", 1554, "CHTADTPRINTCHART"},
    {"SetFocus", "I:", 312, "OBJADTSETFOCUS"},
};
// Draw has neither properties nor methods of its own, so its class row holds two zero counts and a
// null method table. Its type, 30, has no bit in the masks, and so no common member is withheld
// from it.
constexpr AdtPropertyEntry kDrawProperties[] = {
    {"", 0, 0, 0},
};
// Text is listed here with the common id 3 because the ClipboardObject bit, 0x40000, is in the
// mask of each common property, Text included. This row is what gives the class its one property.
constexpr AdtPropertyEntry kClipboardObjectProperties[] = {
    {"Text", 6, 0, 3},
    {"", 0, 0, 0},
};
// These add to the few common methods whose masks lack 0x40000: New, Class, GetADTaddr, GetHandle,
// SetProperty, GetProperty and FindProperty.
constexpr AdtMethodEntry kClipboardObjectMethods[] = {
    {"Empty", "I:", 1600, "QLCLP_EMPTY"},
    {"FormatAvailable", "I:I", 1601, "QLCLP_FORMATAVAILABLE"},
};
// The order matters at one place: Object must stay first, because ObjectClass returns element 0.
// The third value is the type code that ClassForType searches for, and no two rows share one. The
// next two are the counts of properties and methods and must equal the table lengths, without the
// closing property row. Rectangle and Ellipse differ in name and type but share tables and export.
// A method count of 0 goes with a null method table.
constexpr AdtClassEntry kClasses[kClassCount] = {
    {"Object", "Obj", 0, 35, 26, 200, "OBJADTCONTROL", kObjectProperties, kObjectMethods},
    {"StaticText", "StaticText", 2, 0, 0, 222, "STATICADTCONTROL", kStaticTextProperties, nullptr},
    {"Rectangle", "Rect", 3, 5, 2, 203, "GRADTCONTROL", kRectangleProperties, kRectangleMethods},
    {"Ellipse", "Ellipse", 5, 5, 2, 203, "GRADTCONTROL", kRectangleProperties, kRectangleMethods},
    {"LineObject", "Line", 4, 5, 0, 215, "LINEADTCONTROL", kLineObjectProperties, nullptr},
    {"TimerObject", "Timer", 6, 2, 0, 220, "TIMERADTCONTROL", kTimerObjectProperties, nullptr},
    {"Group", "Group", 15, 5, 3, 221, "GROUPADTCONTROL", kGroupProperties, kGroupMethods},
    {"CommandButton", "Command", 7, 7, 3, 205, "PBADTCONTROL", kCommandButtonProperties, kCommandButtonMethods},
    {"OptionButton", "Option", 9, 2, 1, 206, "RBADTCONTROL", kOptionButtonProperties, kOptionButtonMethods},
    {"CheckBox", "Check", 10, 3, 1, 208, "CHADTCONTROL", kCheckBoxProperties, kCheckBoxMethods},
    {"ListBox", "List", 11, 11, 15, 202, "LBADTCONTROL", kListBoxProperties, kListBoxMethods},
    {"ComboBox", "Combo", 12, 7, 14, 210, "CBADTCONTROL", kComboBoxProperties, kComboBoxMethods},
    {"TextBox", "Text", 13, 13, 18, 209, "EFADTCONTROL", kTextBoxProperties, kTextBoxMethods},
    {"ScrollBar", "Scroll", 14, 7, 1, 207, "SBADTCONTROL", kScrollBarProperties, kScrollBarMethods},
    {"AppWindow", "Window", 1, 24, 23, 211, "SCREENADTCONTROL", kAppWindowProperties, kAppWindowMethods},
    {"Link", "Link", 18, 12, 2, 212, "LINKADTCONTROL", kLinkProperties, kLinkMethods},
    {"Matrix", "Mat", 29, 0, 46, 213, "MATRIXADTCONTROL", kMatrixProperties, kMatrixMethods},
    {"data", "Data", 33, 36, 118, 223, "DBADTCONTROL", kDataProperties, kDataMethods},
    {"Ole", "Ole", 27, 7, 5, 216, "OLEADTCONTROL", kOleProperties, kOleMethods},
    {"Chart", "Chart", 31, 6, 6, 217, "CHTADTCONTROL", kChartProperties, kChartMethods},
    {"Draw", "Draw", 30, 0, 0, 218, "DRWADTCONTROL", kDrawProperties, nullptr},
    {"ClipboardObject", "Clp", 32, 1, 2, 219, "CLPADTCONTROL", kClipboardObjectProperties, kClipboardObjectMethods},
};
// One mask per row of kObjectProperties, in the same order; a set bit withholds the property from
// the types that own the bit in kTypeBits. Enabled, the first, has 0x50000 = 0x40000 + 0x10000, so
// ClipboardObject and Matrix lack it. Text, the fourth, has 0x7c818, which covers ClipboardObject,
// Chart, Matrix, Ole, Link, ScrollBar, TimerObject and LineObject.
constexpr std::uint32_t kCommonPropertyMasks[kCommonPropertyCount] = {0x50000, 0x7e839, 0x7e83a, 0x7c818, 0x7ef31, 0x7fb19, 0x7eaf3, 0x7eff3, 0x7eff3, 0x54010, 0x54000, 0x54000, 0x54000, 0x54000, 0x54000, 0x54000, 0x50000, 0x56010, 0x50000, 0x54011, 0x7e819, 0x7e819, 0x7e819, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7d010, 0x7c011, 0x7d01f, 0x54001};
// One mask per row of kObjectMethods, in the same order. New has 0x14000, the bits of Matrix and
// Link, the two classes with a New of their own. A mask of 0, as for Class or GetHandle, leaves
// the method to all types. CursorLoad has 0x42010: ClipboardObject, the types sharing the data
// bit, and TimerObject.
constexpr std::uint32_t kCommonMethodMasks[kCommonMethodCount] = {0x14000, 0x00000, 0x40000, 0x40000, 0x6A818, 0x40000, 0x40000, 0x44000, 0x40000, 0x40000, 0x40000, 0x42010, 0x40000, 0x00000, 0x44000, 0x44000, 0x00000, 0x00000, 0x00000, 0x44000, 0x40000, 0x42010, 0x40000, 0x00000, 0x44000, 0x40000};
// clang-format on

// Type bits of the exclusion masks, by type code (0: no bit).
constexpr std::uint32_t kTypeBits[kTypeCount] = {
    0,     0x1,   0x2,   0x4,    0x8,    0x4,     0x10,   0x20,    0,       0x40,  0x80, 0x100,
    0x200, 0x400, 0x800, 0x1000, 0x2000, 0,       0x4000, 0x2000,  0,       0,     0,    0,
    0,     0,     0,     0x8000, 0,      0x10000, 0,      0x20000, 0x40000, 0x2000};

// Builds one element of a parsed signature; the second field is 0 for results and arguments alike.
constexpr ZSITYPEENTRY Entry(std::uint16_t type) {
    return ZSITYPEENTRY{type, 0};
}

// Added to the type code of a scalar argument passed by value: an Integer becomes 0x0801, a String
// 0x0806. A by-reference argument is the bare code, and so is a scalar result, so an entry's
// meaning depends on its position too.
constexpr std::uint16_t kByValue = 0x0800;
// Combined with the element code: 0x2001 for an array of Integers, 0x2008 for one of any element
// type. Arrays do not get kByValue.
constexpr std::uint16_t kArray = 0x2000;
// Result code for the letter N, used by the New methods, which answer an object of the class
// itself.
constexpr std::uint16_t kOwnClassObject = 0x8209;
// Result code for X and for other letters that the result switch does not know.
constexpr std::uint16_t kNoResult = 10;

}  // namespace

// The span refers to static constant data, so it and pointers to its elements stay valid while the
// library is loaded.
std::span<const AdtClassEntry> Classes() {
    return kClasses;
}
// Relies on Object being the first row of kClasses; the same entry is found by ClassForType(0).
const AdtClassEntry& ObjectClass() {
    return kClasses[0];
}
// The span is cut to the common count, so the closing row of zeros stays outside it and an index
// into the span is also the index that CommonPropertyMask expects.
std::span<const AdtPropertyEntry> CommonProperties() {
    return {kObjectProperties, kCommonPropertyCount};
}
// An index into this span is the index that CommonMethodMask and CommonMethodAvailable expect.
std::span<const AdtMethodEntry> CommonMethods() {
    return {kObjectMethods, kCommonMethodCount};
}
// An index past the table gives 0, the same answer as a member that is withheld from no type, so 0
// does not prove that the index was valid.
std::uint32_t CommonPropertyMask(std::size_t index) {
    return index < kCommonPropertyCount ? kCommonPropertyMasks[index] : 0;
}
// Same convention as CommonPropertyMask: 0 stands both for a method open to all types and for an
// index out of range.
std::uint32_t CommonMethodMask(std::size_t index) {
    return index < kCommonMethodCount ? kCommonMethodMasks[index] : 0;
}

// Types may share a bit and are then included or excluded together: 3 and 5 share 0x4, and 16, 19
// and 33 share 0x2000. A code without a bit, such as 30, and a code beyond the table both give 0,
// which no mask can match.
std::uint32_t TypeBit(std::uint16_t type) {
    return type < kTypeCount ? kTypeBits[type] : 0;
}

// The property is available when its mask lacks the type's bit. For Text (index 3) and ScrollBar
// (type 14), 0x7c818 & 0x800 is not 0, so the answer is false; for CommandButton (type 7), 0x7c818
// & 0x20 is 0, so it is true. An index out of range or a type without a bit also gives true, so
// callers must check those themselves.
bool CommonPropertyAvailable(std::size_t index, std::uint16_t type) {
    return (CommonPropertyMask(index) & TypeBit(type)) == 0;
}
// Works as for properties. New (index 0) for Matrix (type 29) gives 0x14000 & 0x10000, not 0,
// hence false; for TextBox (type 13) it gives 0x14000 & 0x400 = 0, hence true. The answer concerns
// the common row alone and says nothing of a class's own method with the same name.
bool CommonMethodAvailable(std::size_t index, std::uint16_t type) {
    return (CommonMethodMask(index) & TypeBit(type)) == 0;
}

// A linear search, needed because the rows are not sorted by type: AppWindow, type 1, is the
// fifteenth. Type 0 finds Object.
const AdtClassEntry* ClassForType(std::uint16_t type) {
    for (const AdtClassEntry& c : kClasses)
        if (c.type == type) return &c;
    // Reached for codes that have no row, such as 8, 16, 17 and 19; callers must be ready for
    // null.
    return nullptr;
}

// Differs from ClassForType in two ways: some types borrow the data class's properties, and some
// that do have a class row answer null. Type 17, for instance, gives the data row here but null
// there, while type 29 gives null here but the Matrix row there. StaticText still gets its row,
// with a property count of 0, so a result that is not null can have no properties of its own.
const AdtClassEntry* PropertyClassForType(std::uint16_t type) {
    switch (type) {
        // These three codes have no row in kClasses, so without the mapping to 33 they would end
        // up with no property class.
        case 16:
        case 17:
        case 19:
        case 33:
            return ClassForType(33);
        // Type 8 has no class row; 29 and 30, Matrix and Draw, have rows with empty property
        // tables and are turned away here before the search could find them.
        case 8:
        case 29:
        case 30:
            return nullptr;
        default:
            break;
    }
    // No row carries these codes today, so the search would also end in null. A class added with a
    // code from 20 to 26, or with 28, needs a change here as well as its row, or its properties
    // would stay out of reach.
    if (type >= 20 && type <= 26) return nullptr;
    if (type == 28 || type >= kTypeCount) return nullptr;
    return ClassForType(type);
}

// Turns a compact signature into type entries, the result first and then the arguments in order.
// "I:ISIPI" (Browse) becomes 1, 0x801, 0x806, 0x801, 1: an Integer result, three arguments by
// value and an Integer by reference. A well-formed signature yields at least the result entry,
// even when it has no arguments.
InterpreterSignature ParseSignature(std::string_view s) {
    InterpreterSignature out;
    // Text shorter than two characters, or without the colon in second place, returns with no
    // entries pushed. The length test must come first, since s[1] is read right after it.
    if (s.size() < 2 || s[1] != ':') return out;
    switch (s[0]) {
        case 'I':
            out.types.push_back(Entry(1));
            break;
        case 'L':
            out.types.push_back(Entry(2));
            break;
        case 'D':
            out.types.push_back(Entry(4));
            break;
        case 'S':
            out.types.push_back(Entry(6));
            break;
        case 'N':
            out.types.push_back(Entry(kOwnClassObject));
            break;
        // X is handled here by intent of the tables, and an unknown letter ends the same way, so a
        // mistyped result letter shows up as a method without a result and not as a parse failure.
        default:
            out.types.push_back(Entry(kNoResult));
            break;
    }
    // Maps an argument letter to the same codes the result switch uses for I, L, D and S. Another
    // letter gives 0, which still produces an entry, so the argument count is kept.
    auto scalar = [](char c) -> std::uint16_t {
        switch (c) {
            case 'I':
                return 1;
            case 'L':
                return 2;
            case 'D':
                return 4;
            case 'S':
                return 6;
            default:
                return 0;
        }
    };
    // Starts at 2, past the result letter and the colon. The two-letter forms advance i inside the
    // body, so one pass can consume two characters.
    for (std::size_t i = 2; i < s.size(); ++i) {
        const char c = s[i];
        // The star sets the flag and adds no entry: "I:S*" gives 1 and 0x806 with variable set, so
        // the entries describe the fixed arguments.
        if (c == '*') {
            out.variable = true;
        } else if (c == 'P' && i + 1 < s.size()) {
            out.types.push_back(Entry(scalar(s[++i])));  // by reference: the variable itself
        } else if (c == 'A') {
            // An array of Integers (the tab stops), else an array of any element type.
            if (i + 1 < s.size() && s[i + 1] == 'I') {
                // Consumes the I; otherwise the next pass would add it as a separate Integer
                // argument.
                ++i;
                out.types.push_back(Entry(kArray | 1));
            } else {
                out.types.push_back(Entry(kArray | 8));
            }
        } else {
            // Plain letters are arguments by value. A P with nothing after it also lands here,
            // because the test above needs a following character, and gives 0x800.
            out.types.push_back(Entry(static_cast<std::uint16_t>(kByValue | scalar(c))));
        }
    }
    return out;
}

}  // namespace merok::adt
