// The data object's accessor family as one table: one row per export, giving its shape, name,
// ordinal, value type and the record field it reaches. accessors.h declares the exports from
// it, the library defines them and builds its ordinal table from it, and the tests walk it.
//
// Shapes (S state, D description, C column; the first argument is the DataObjectState, or the
// DataColumn for C rows; description rows take a DescriptionSelector):
//   SGET, DGET, CGET      answer the field (0 for a null state)
//   SGETX                 answer the expression (the address of a description)
//   DGETN                 as DGET, but -1 for a null state or no description
//   DGETT, CGETT          answer the low byte of a 16-bit thickness
//   SSET, DSET, CSET      store the value (a byte field its low byte); 0, or -1 for a null state
//   DSETT, CSETT          store the low byte of a thickness, keeping the high byte
//   SSETSTR, DSETSTR, CSETSTR  the field's heap string takes a copy of the text
//   DSETSEL, CSETSEL      a selected flag: the description's selection count follows changes
//   DSETPX, CSETPX        pixels stored, and the twips field converted along the axis
//   DSETTW, CSETTW        twips stored, and the pixel field converted along the axis
//   CSETSHAPE, CSETTSHAPE a pixel or twips rectangle stored, and the other converted
//   CGETHANDLES, CSETHANDLES the eight handle rectangles: their address; a copy of eight
//   ODD                   written by hand (accessors.h declares them one by one)
#pragma once

// Expands the caller's ACCESSOR macro once per row, with no separator between rows, so that macro
// must supply its own semicolon or comma and dispatch on the shape. It must also accept varying
// argument counts: four for ODD rows, whose void is only a placeholder type, five for plain ones,
// six for rectangle setters and seven for axis conversions. SGETX rows need a variable named s in
// scope. In converting rows the stored field precedes the derived one: DBSETROWHEIGHT stores
// row_height and derives twips_row_height along Y, while DBSETTWIPSROWHEIGHT swaps them. Ordinals
// ascend with gaps, such as 1012 to 1015, so row position cannot replace them.
#define MEROK_DATA_OBJECT_ACCESSORS(ACCESSOR) \
    ACCESSOR(SGETX, DBGETQUERYDATA, 1000, DataDescription*, &s->query) \
    ACCESSOR(SGETX, DBGETRESULTDATA, 1001, DataDescription*, &s->result) \
    ACCESSOR(SGET, DBGETCURRENTDATA, 1002, DataDescription*, current) \
    ACCESSOR(ODD, DBSETCURRENTDATA, 1003, void) \
    ACCESSOR(DGET, DBGETPROTECTIONTYPE, 1004, std::uint16_t, protection) \
    ACCESSOR(DSET, DBSETPROTECTIONTYPE, 1005, std::uint16_t, protection) \
    ACCESSOR(SGET, DBGETTABLENAME, 1006, char*, table_name) \
    ACCESSOR(SSETSTR, DBSETTABLENAME, 1007, const char*, table_name) \
    ACCESSOR(SGET, DBGETSERVER, 1008, char*, server) \
    ACCESSOR(SSETSTR, DBSETSERVER, 1009, const char*, server) \
    ACCESSOR(SGET, DBGETDATABASE, 1010, char*, database) \
    ACCESSOR(SSETSTR, DBSETDATABASE, 1011, const char*, database) \
    ACCESSOR(SGET, DBGETCONNECTMATRIX, 1016, MatrixHandle, connection_matrix) \
    ACCESSOR(SSET, DBSETCONNECTMATRIX, 1017, MatrixHandle, connection_matrix) \
    ACCESSOR(SGET, DBGETOWNER, 1018, char*, owner) \
    ACCESSOR(SSETSTR, DBSETOWNER, 1019, const char*, owner) \
    ACCESSOR(SGET, DBGETMODEL, 1020, char*, model) \
    ACCESSOR(SSETSTR, DBSETMODEL, 1021, const char*, model) \
    ACCESSOR(SGET, DBGETQUERY, 1022, char*, query_text) \
    ACCESSOR(SSETSTR, DBSETQUERY, 1023, const char*, query_text) \
    ACCESSOR(SGET, DBGETSQL, 1024, char*, sql) \
    ACCESSOR(SSETSTR, DBSETSQL, 1025, const char*, sql) \
    ACCESSOR(SGET, DBGETAUTOEXECUTE, 1026, std::uint8_t, auto_execute) \
    ACCESSOR(SSET, DBSETAUTOEXECUTE, 1027, std::uint8_t, auto_execute) \
    ACCESSOR(SGET, DBGETDISTINCT, 1028, std::uint8_t, distinct) \
    ACCESSOR(SSET, DBSETDISTINCT, 1029, std::uint8_t, distinct) \
    ACCESSOR(SGET, DBGETTABLENAMELIST, 1030, UtilList*, tables) \
    ACCESSOR(SSET, DBSETTABLENAMELIST, 1031, UtilList*, tables) \
    ACCESSOR(SGET, DBGETJOINLIST, 1032, UtilList*, joins) \
    ACCESSOR(SSET, DBSETJOINLIST, 1033, UtilList*, joins) \
    ACCESSOR(ODD, DBGETSCREENOWNERPTR, 1034, void) \
    ACCESSOR(SGET, DBGETDRAWPTR, 1036, ScreenObjectRecord*, screen_object) \
    ACCESSOR(SSET, DBSETDRAWPTR, 1037, ScreenObjectRecord*, screen_object) \
    ACCESSOR(SGET, DBGETPRTINSTPTR, 1038, void*, report_instance) \
    ACCESSOR(SSET, DBSETPRTINSTPTR, 1039, void*, report_instance) \
    ACCESSOR(SGET, DBGETHWNDVSCROLL, 1040, std::uint32_t, vscroll_window) \
    ACCESSOR(SSET, DBSETHWNDVSCROLL, 1041, std::uint32_t, vscroll_window) \
    ACCESSOR(SGET, DBGETHWNDHSCROLL, 1042, std::uint32_t, hscroll_window) \
    ACCESSOR(SSET, DBSETHWNDHSCROLL, 1043, std::uint32_t, hscroll_window) \
    ACCESSOR(SGET, DBGETHWNDENTRYFIELD, 1044, std::uint32_t, entry_field) \
    ACCESSOR(SSET, DBSETHWNDENTRYFIELD, 1045, std::uint32_t, entry_field) \
    ACCESSOR(SGET, DBGETLASTERROR, 1046, char*, last_error) \
    ACCESSOR(SSETSTR, DBSETLASTERROR, 1047, const char*, last_error) \
    ACCESSOR(SGET, DBGETLASTQUERYSTRING, 1048, char*, last_query) \
    ACCESSOR(SSETSTR, DBSETLASTQUERYSTRING, 1049, const char*, last_query) \
    ACCESSOR(SGET, DBGETPTSAVE, 1050, DataPoint, saved_point) \
    ACCESSOR(SSET, DBSETPTSAVE, 1051, DataPoint, saved_point) \
    ACCESSOR(SGET, DBGETISMOUSEMODE, 1052, std::uint8_t, mouse_mode) \
    ACCESSOR(SSET, DBSETISMOUSEMODE, 1053, std::uint8_t, mouse_mode) \
    ACCESSOR(SGET, DBGETTRACKMODE, 1054, std::uint16_t, track_mode) \
    ACCESSOR(SSET, DBSETTRACKMODE, 1055, std::uint16_t, track_mode) \
    ACCESSOR(SGET, DBGETISWITHINROW, 1056, std::uint8_t, within_row) \
    ACCESSOR(SSET, DBSETISWITHINROW, 1057, std::uint8_t, within_row) \
    ACCESSOR(SGET, DBGETISNAVIGATING, 1058, std::uint8_t, navigating) \
    ACCESSOR(SSET, DBSETISNAVIGATING, 1059, std::uint8_t, navigating) \
    ACCESSOR(DGETN, DBGETTYPE, 1060, std::uint16_t, view_type) \
    ACCESSOR(ODD, DBSETTYPE, 1061, void) \
    ACCESSOR(DGET, DBGETMATRIX, 1062, MatrixHandle, cell_matrix) \
    ACCESSOR(DSET, DBSETMATRIX, 1063, MatrixHandle, cell_matrix) \
    ACCESSOR(DGET, DBGETMATRIXUPDATE, 1064, MatrixHandle, update_matrix) \
    ACCESSOR(DSET, DBSETMATRIXUPDATE, 1065, MatrixHandle, update_matrix) \
    ACCESSOR(DGET, DBGETCOLUMNLIST, 1066, UtilList*, columns) \
    ACCESSOR(DSET, DBSETCOLUMNLIST, 1067, UtilList*, columns) \
    ACCESSOR(DGET, DBGETDBCOLCURRENTPTR, 1068, DataColumn*, current_column) \
    ACCESSOR(DSET, DBSETDBCOLCURRENTPTR, 1069, DataColumn*, current_column) \
    ACCESSOR(DGETN, DBGETLEFTCOLUMNINDEX, 1070, std::uint16_t, left_column) \
    ACCESSOR(DSET, DBSETLEFTCOLUMNINDEX, 1071, std::uint16_t, left_column) \
    ACCESSOR(DGETN, DBGETTOTALROWS, 1072, std::int32_t, total_rows) \
    ACCESSOR(DSET, DBSETTOTALROWS, 1073, std::int32_t, total_rows) \
    ACCESSOR(DGETN, DBGETROWCURRENTINDEX, 1074, std::int32_t, current_row) \
    ACCESSOR(ODD, DBSETROWCURRENTINDEX, 1075, void) \
    ACCESSOR(DGETN, DBGETTOPROWINDEX, 1076, std::int32_t, top_row) \
    ACCESSOR(DSET, DBSETTOPROWINDEX, 1077, std::int32_t, top_row) \
    ACCESSOR(DGET, DBGETISINEDITSTATE, 1078, std::uint8_t, in_edit_state) \
    ACCESSOR(ODD, DBSETISINEDITSTATE, 1079, void) \
    ACCESSOR(DGET, DBGETISSIZEABLE, 1080, std::uint8_t, sizeable) \
    ACCESSOR(DSET, DBSETISSIZEABLE, 1081, std::uint8_t, sizeable) \
    ACCESSOR(DGET, DBGETISWYSIWYG, 1082, std::uint8_t, wysiwyg) \
    ACCESSOR(DSET, DBSETISWYSIWYG, 1083, std::uint8_t, wysiwyg) \
    ACCESSOR(DGETN, DBGETDBCMD, 1084, std::uint16_t, row_command) \
    ACCESSOR(DSET, DBSETDBCMD, 1085, std::uint16_t, row_command) \
    ACCESSOR(DGET, DBGETXOFFSET, 1086, std::int16_t, x_offset) \
    ACCESSOR(DSET, DBSETXOFFSET, 1087, std::int16_t, x_offset) \
    ACCESSOR(DGET, DBGETYOFFSET, 1088, std::int16_t, y_offset) \
    ACCESSOR(DSET, DBSETYOFFSET, 1089, std::int16_t, y_offset) \
    ACCESSOR(DGET, DBGETDBBORDERCOLOR, 1090, std::uint32_t, body.border_color) \
    ACCESSOR(DSET, DBSETDBBORDERCOLOR, 1091, std::uint32_t, body.border_color) \
    ACCESSOR(DGET, DBGETDBBORDERISVISIBLE, 1092, std::uint8_t, body.border_visible) \
    ACCESSOR(DSET, DBSETDBBORDERISVISIBLE, 1093, std::uint8_t, body.border_visible) \
    ACCESSOR(DGETT, DBGETDBBORDERTHICKNESS, 1094, std::uint8_t, body.border_thickness) \
    ACCESSOR(DSETT, DBSETDBBORDERTHICKNESS, 1095, std::uint8_t, body.border_thickness) \
    ACCESSOR(DGET, DBGETDBBORDERSTYLE, 1096, std::uint8_t, body.border_style) \
    ACCESSOR(DSET, DBSETDBBORDERSTYLE, 1097, std::uint8_t, body.border_style) \
    ACCESSOR(DGET, DBGETDBBACKCOLOR, 1098, std::uint32_t, body.back_color) \
    ACCESSOR(DSET, DBSETDBBACKCOLOR, 1099, std::uint32_t, body.back_color) \
    ACCESSOR(DGET, DBGETDBFORECOLOR, 1100, std::uint32_t, body.fore_color) \
    ACCESSOR(DSET, DBSETDBFORECOLOR, 1101, std::uint32_t, body.fore_color) \
    ACCESSOR(DGET, DBGETDBPATTERNCOLOR, 1102, std::uint32_t, body.pattern_color) \
    ACCESSOR(DSET, DBSETDBPATTERNCOLOR, 1103, std::uint32_t, body.pattern_color) \
    ACCESSOR(DGET, DBGETDBPATTERNTYPE, 1104, std::uint8_t, body.pattern_type) \
    ACCESSOR(DSET, DBSETDBPATTERNTYPE, 1105, std::uint8_t, body.pattern_type) \
    ACCESSOR(DGET, DBGETDBFORMAT, 1106, std::uint8_t, body.format) \
    ACCESSOR(DSET, DBSETDBFORMAT, 1107, std::uint8_t, body.format) \
    ACCESSOR(DGET, DBGETDBFONT, 1108, std::uint32_t, body.font) \
    ACCESSOR(DSET, DBSETDBFONT, 1109, std::uint32_t, body.font) \
    ACCESSOR(DGET, DBGETDBISTRANSPARENT, 1110, std::uint8_t, body.transparent) \
    ACCESSOR(DSET, DBSETDBISTRANSPARENT, 1111, std::uint8_t, body.transparent) \
    ACCESSOR(DGET, DBGETDBISVISIBLE, 1112, std::uint8_t, body.visible) \
    ACCESSOR(ODD, DBSETDBISVISIBLE, 1113, void) \
    ACCESSOR(DGET, DBGETDBISSELECTED, 1114, std::uint8_t, body.selected) \
    ACCESSOR(DSET, DBSETDBISSELECTED, 1115, std::uint8_t, body.selected) \
    ACCESSOR(DGET, DBGETVSCROLLISVISIBLE, 1116, std::uint8_t, vscroll_visible) \
    ACCESSOR(DSET, DBSETVSCROLLISVISIBLE, 1117, std::uint8_t, vscroll_visible) \
    ACCESSOR(DGET, DBGETHSCROLLISVISIBLE, 1118, std::uint8_t, hscroll_visible) \
    ACCESSOR(DSET, DBSETHSCROLLISVISIBLE, 1119, std::uint8_t, hscroll_visible) \
    ACCESSOR(DGET, DBGETTITLEHLINECOLOR, 1120, std::uint32_t, title_line.color) \
    ACCESSOR(DSET, DBSETTITLEHLINECOLOR, 1121, std::uint32_t, title_line.color) \
    ACCESSOR(DGET, DBGETTITLEHLINEISVISIBLE, 1122, std::uint8_t, title_line.visible) \
    ACCESSOR(DSET, DBSETTITLEHLINEISVISIBLE, 1123, std::uint8_t, title_line.visible) \
    ACCESSOR(DGETT, DBGETTITLEHLINETHICKNESS, 1124, std::uint8_t, title_line.thickness) \
    ACCESSOR(DSETT, DBSETTITLEHLINETHICKNESS, 1125, std::uint8_t, title_line.thickness) \
    ACCESSOR(DGET, DBGETTITLEHLINESTYLE, 1126, std::uint8_t, title_line.style) \
    ACCESSOR(DSET, DBSETTITLEHLINESTYLE, 1127, std::uint8_t, title_line.style) \
    ACCESSOR(DGET, DBGETTITLEBACKCOLOR, 1128, std::uint32_t, title.back_color) \
    ACCESSOR(DSET, DBSETTITLEBACKCOLOR, 1129, std::uint32_t, title.back_color) \
    ACCESSOR(DGET, DBGETTITLEFORECOLOR, 1130, std::uint32_t, title.fore_color) \
    ACCESSOR(DSET, DBSETTITLEFORECOLOR, 1131, std::uint32_t, title.fore_color) \
    ACCESSOR(DGET, DBGETTITLEPATTERNCOLOR, 1132, std::uint32_t, title.pattern_color) \
    ACCESSOR(DSET, DBSETTITLEPATTERNCOLOR, 1133, std::uint32_t, title.pattern_color) \
    ACCESSOR(DGET, DBGETTITLEPATTERNTYPE, 1134, std::uint8_t, title.pattern_type) \
    ACCESSOR(DSET, DBSETTITLEPATTERNTYPE, 1135, std::uint8_t, title.pattern_type) \
    ACCESSOR(DGET, DBGETTITLEFORMAT, 1136, std::uint8_t, title.format) \
    ACCESSOR(DSET, DBSETTITLEFORMAT, 1137, std::uint8_t, title.format) \
    ACCESSOR(DGET, DBGETTITLEFONT, 1138, std::uint32_t, title.font) \
    ACCESSOR(DSET, DBSETTITLEFONT, 1139, std::uint32_t, title.font) \
    ACCESSOR(DGET, DBGETTITLEISTRANSPARENT, 1140, std::uint8_t, title.transparent) \
    ACCESSOR(DSET, DBSETTITLEISTRANSPARENT, 1141, std::uint8_t, title.transparent) \
    ACCESSOR(DGET, DBGETTITLEISVISIBLE, 1142, std::uint8_t, title.visible) \
    ACCESSOR(DSET, DBSETTITLEISVISIBLE, 1143, std::uint8_t, title.visible) \
    ACCESSOR(DGET, DBGETTITLEISSELECTED, 1144, std::uint8_t, title.selected) \
    ACCESSOR(DSETSEL, DBSETTITLEISSELECTED, 1145, std::uint8_t, title.selected) \
    ACCESSOR(DGET, DBGETTITLEHEIGHT, 1146, std::int16_t, title_height) \
    ACCESSOR(ODD, DBSETTITLEHEIGHT, 1147, void) \
    ACCESSOR(ODD, DBGETTITLEHIDDEN, 1148, void) \
    ACCESSOR(ODD, DBSETTITLEHIDDEN, 1149, void) \
    ACCESSOR(DGET, DBGETTITLESTRING, 1150, char*, title_string) \
    ACCESSOR(DSETSTR, DBSETTITLESTRING, 1151, const char*, title_string) \
    ACCESSOR(DGET, DBGETCOLLINESCOLOR, 1152, std::uint32_t, column_lines.color) \
    ACCESSOR(DSET, DBSETCOLLINESCOLOR, 1153, std::uint32_t, column_lines.color) \
    ACCESSOR(DGET, DBGETCOLLINESISVISIBLE, 1154, std::uint8_t, column_lines.visible) \
    ACCESSOR(DSET, DBSETCOLLINESISVISIBLE, 1155, std::uint8_t, column_lines.visible) \
    ACCESSOR(DGETT, DBGETCOLLINESTHICKNESS, 1156, std::uint8_t, column_lines.thickness) \
    ACCESSOR(DSETT, DBSETCOLLINESTHICKNESS, 1157, std::uint8_t, column_lines.thickness) \
    ACCESSOR(DGET, DBGETCOLLINESSTYLE, 1158, std::uint8_t, column_lines.style) \
    ACCESSOR(DSET, DBSETCOLLINESSTYLE, 1159, std::uint8_t, column_lines.style) \
    ACCESSOR(DGET, DBGETCOLLINESISMOVEABLE, 1160, std::uint8_t, column_lines_moveable) \
    ACCESSOR(DSET, DBSETCOLLINESISMOVEABLE, 1161, std::uint8_t, column_lines_moveable) \
    ACCESSOR(DGET, DBGETROWLINESCOLOR, 1162, std::uint32_t, row_lines.color) \
    ACCESSOR(DSET, DBSETROWLINESCOLOR, 1163, std::uint32_t, row_lines.color) \
    ACCESSOR(DGET, DBGETROWLINESISVISIBLE, 1164, std::uint8_t, row_lines.visible) \
    ACCESSOR(DSET, DBSETROWLINESISVISIBLE, 1165, std::uint8_t, row_lines.visible) \
    ACCESSOR(DGETT, DBGETROWLINESTHICKNESS, 1166, std::uint8_t, row_lines.thickness) \
    ACCESSOR(DSETT, DBSETROWLINESTHICKNESS, 1167, std::uint8_t, row_lines.thickness) \
    ACCESSOR(DGET, DBGETROWLINESSTYLE, 1168, std::uint8_t, row_lines.style) \
    ACCESSOR(DSET, DBSETROWLINESSTYLE, 1169, std::uint8_t, row_lines.style) \
    ACCESSOR(DGET, DBGETROWLINESISMOVEABLE, 1170, std::uint8_t, row_lines_moveable) \
    ACCESSOR(DSET, DBSETROWLINESISMOVEABLE, 1171, std::uint8_t, row_lines_moveable) \
    ACCESSOR(DGET, DBGETROWHEIGHT, 1172, std::int16_t, row_height) \
    ACCESSOR(DSETPX, DBSETROWHEIGHT, 1173, std::int16_t, row_height, twips_row_height, Y) \
    ACCESSOR(DGET, DBGETCOLHDRVLINECOLOR, 1174, std::uint32_t, header_vline.color) \
    ACCESSOR(DSET, DBSETCOLHDRVLINECOLOR, 1175, std::uint32_t, header_vline.color) \
    ACCESSOR(DGET, DBGETCOLHDRVLINEISVISIBLE, 1176, std::uint8_t, header_vline.visible) \
    ACCESSOR(DSET, DBSETCOLHDRVLINEISVISIBLE, 1177, std::uint8_t, header_vline.visible) \
    ACCESSOR(DGETT, DBGETCOLHDRVLINETHICKNESS, 1178, std::uint8_t, header_vline.thickness) \
    ACCESSOR(DSETT, DBSETCOLHDRVLINETHICKNESS, 1179, std::uint8_t, header_vline.thickness) \
    ACCESSOR(DGET, DBGETCOLHDRVLINESTYLE, 1180, std::uint8_t, header_vline.style) \
    ACCESSOR(DSET, DBSETCOLHDRVLINESTYLE, 1181, std::uint8_t, header_vline.style) \
    ACCESSOR(DGET, DBGETCOLHDRHLINECOLOR, 1182, std::uint32_t, header_hline.color) \
    ACCESSOR(DSET, DBSETCOLHDRHLINECOLOR, 1183, std::uint32_t, header_hline.color) \
    ACCESSOR(DGET, DBGETCOLHDRHLINEISVISIBLE, 1184, std::uint8_t, header_hline.visible) \
    ACCESSOR(DSET, DBSETCOLHDRHLINEISVISIBLE, 1185, std::uint8_t, header_hline.visible) \
    ACCESSOR(DGETT, DBGETCOLHDRHLINETHICKNESS, 1186, std::uint8_t, header_hline.thickness) \
    ACCESSOR(DSETT, DBSETCOLHDRHLINETHICKNESS, 1187, std::uint8_t, header_hline.thickness) \
    ACCESSOR(DGET, DBGETCOLHDRHLINESTYLE, 1188, std::uint8_t, header_hline.style) \
    ACCESSOR(DSET, DBSETCOLHDRHLINESTYLE, 1189, std::uint8_t, header_hline.style) \
    ACCESSOR(DGET, DBGETCOLHDRHEIGHT, 1190, std::int16_t, header_height.pixels) \
    ACCESSOR(DSETPX, DBSETCOLHDRHEIGHT, 1191, std::int16_t, header_height.pixels, header_height.twips, Y) \
    ACCESSOR(ODD, DBGETCOLHDRHIDDEN, 1192, void) \
    ACCESSOR(ODD, DBSETCOLHDRHIDDEN, 1193, void) \
    ACCESSOR(DGET, DBGETZCOLWIDTH, 1194, std::int16_t, zcol_width.pixels) \
    ACCESSOR(DSETPX, DBSETZCOLWIDTH, 1195, std::int16_t, zcol_width.pixels, zcol_width.twips, X) \
    ACCESSOR(ODD, DBGETZCOLHIDDEN, 1196, void) \
    ACCESSOR(ODD, DBSETZCOLHIDDEN, 1197, void) \
    ACCESSOR(DGET, DBGETZCOLLABELVLINECOLOR, 1198, std::uint32_t, zlabel_vline.color) \
    ACCESSOR(DSET, DBSETZCOLLABELVLINECOLOR, 1199, std::uint32_t, zlabel_vline.color) \
    ACCESSOR(DGET, DBGETZCOLLABELVLINEISVISIBLE, 1200, std::uint8_t, zlabel_vline.visible) \
    ACCESSOR(DSET, DBSETZCOLLABELVLINEISVISIBLE, 1201, std::uint8_t, zlabel_vline.visible) \
    ACCESSOR(DGETT, DBGETZCOLLABELVLINETHICKNESS, 1202, std::uint8_t, zlabel_vline.thickness) \
    ACCESSOR(DSETT, DBSETZCOLLABELVLINETHICKNESS, 1203, std::uint8_t, zlabel_vline.thickness) \
    ACCESSOR(DGET, DBGETZCOLLABELVLINESTYLE, 1204, std::uint8_t, zlabel_vline.style) \
    ACCESSOR(DSET, DBSETZCOLLABELVLINESTYLE, 1205, std::uint8_t, zlabel_vline.style) \
    ACCESSOR(DGET, DBGETZCOLLABELHLINECOLOR, 1206, std::uint32_t, zlabel_hline.color) \
    ACCESSOR(DSET, DBSETZCOLLABELHLINECOLOR, 1207, std::uint32_t, zlabel_hline.color) \
    ACCESSOR(DGET, DBGETZCOLLABELHLINEISVISIBLE, 1208, std::uint8_t, zlabel_hline.visible) \
    ACCESSOR(DSET, DBSETZCOLLABELHLINEISVISIBLE, 1209, std::uint8_t, zlabel_hline.visible) \
    ACCESSOR(DGETT, DBGETZCOLLABELHLINETHICKNESS, 1210, std::uint8_t, zlabel_hline.thickness) \
    ACCESSOR(DSETT, DBSETZCOLLABELHLINETHICKNESS, 1211, std::uint8_t, zlabel_hline.thickness) \
    ACCESSOR(DGET, DBGETZCOLLABELHLINESTYLE, 1212, std::uint8_t, zlabel_hline.style) \
    ACCESSOR(DSET, DBSETZCOLLABELHLINESTYLE, 1213, std::uint8_t, zlabel_hline.style) \
    ACCESSOR(DGET, DBGETZCOLLABELBACKCOLOR, 1214, std::uint32_t, zlabel.back_color) \
    ACCESSOR(DSET, DBSETZCOLLABELBACKCOLOR, 1215, std::uint32_t, zlabel.back_color) \
    ACCESSOR(DGET, DBGETZCOLLABELFORECOLOR, 1216, std::uint32_t, zlabel.fore_color) \
    ACCESSOR(DSET, DBSETZCOLLABELFORECOLOR, 1217, std::uint32_t, zlabel.fore_color) \
    ACCESSOR(DGET, DBGETZCOLLABELPATTERNCOLOR, 1218, std::uint32_t, zlabel.pattern_color) \
    ACCESSOR(DSET, DBSETZCOLLABELPATTERNCOLOR, 1219, std::uint32_t, zlabel.pattern_color) \
    ACCESSOR(DGET, DBGETZCOLLABELPATTERNTYPE, 1220, std::uint8_t, zlabel.pattern_type) \
    ACCESSOR(DSET, DBSETZCOLLABELPATTERNTYPE, 1221, std::uint8_t, zlabel.pattern_type) \
    ACCESSOR(DGET, DBGETZCOLLABELFORMAT, 1222, std::uint8_t, zlabel.format) \
    ACCESSOR(DSET, DBSETZCOLLABELFORMAT, 1223, std::uint8_t, zlabel.format) \
    ACCESSOR(DGET, DBGETZCOLLABELFONT, 1224, std::uint32_t, zlabel.font) \
    ACCESSOR(DSET, DBSETZCOLLABELFONT, 1225, std::uint32_t, zlabel.font) \
    ACCESSOR(DGET, DBGETZCOLLABELISTRANSPARENT, 1226, std::uint8_t, zlabel.transparent) \
    ACCESSOR(DSET, DBSETZCOLLABELISTRANSPARENT, 1227, std::uint8_t, zlabel.transparent) \
    ACCESSOR(DGET, DBGETZCOLLABELISVISIBLE, 1228, std::uint8_t, zlabel.visible) \
    ACCESSOR(DSET, DBSETZCOLLABELISVISIBLE, 1229, std::uint8_t, zlabel.visible) \
    ACCESSOR(DGET, DBGETZCOLLABELISSELECTED, 1230, std::uint8_t, zlabel.selected) \
    ACCESSOR(DSETSEL, DBSETZCOLLABELISSELECTED, 1231, std::uint8_t, zlabel.selected) \
    ACCESSOR(ODD, DBGETZCOLLABELSTRING, 1232, void) \
    ACCESSOR(ODD, DBSETZCOLLABELSTRING, 1233, void) \
    ACCESSOR(DGET, DBGETZCOLVLINECOLOR, 1234, std::uint32_t, zcol_vline.color) \
    ACCESSOR(DSET, DBSETZCOLVLINECOLOR, 1235, std::uint32_t, zcol_vline.color) \
    ACCESSOR(DGET, DBGETZCOLVLINEISVISIBLE, 1236, std::uint8_t, zcol_vline.visible) \
    ACCESSOR(DSET, DBSETZCOLVLINEISVISIBLE, 1237, std::uint8_t, zcol_vline.visible) \
    ACCESSOR(DGETT, DBGETZCOLVLINETHICKNESS, 1238, std::uint8_t, zcol_vline.thickness) \
    ACCESSOR(DSETT, DBSETZCOLVLINETHICKNESS, 1239, std::uint8_t, zcol_vline.thickness) \
    ACCESSOR(DGET, DBGETZCOLVLINESTYLE, 1240, std::uint8_t, zcol_vline.style) \
    ACCESSOR(DSET, DBSETZCOLVLINESTYLE, 1241, std::uint8_t, zcol_vline.style) \
    ACCESSOR(DGET, DBGETZCOLHLINECOLOR, 1242, std::uint32_t, zcol_hline.color) \
    ACCESSOR(DSET, DBSETZCOLHLINECOLOR, 1243, std::uint32_t, zcol_hline.color) \
    ACCESSOR(DGET, DBGETZCOLHLINEISVISIBLE, 1244, std::uint8_t, zcol_hline.visible) \
    ACCESSOR(DSET, DBSETZCOLHLINEISVISIBLE, 1245, std::uint8_t, zcol_hline.visible) \
    ACCESSOR(DGETT, DBGETZCOLHLINETHICKNESS, 1246, std::uint8_t, zcol_hline.thickness) \
    ACCESSOR(DSETT, DBSETZCOLHLINETHICKNESS, 1247, std::uint8_t, zcol_hline.thickness) \
    ACCESSOR(DGET, DBGETZCOLHLINESTYLE, 1248, std::uint8_t, zcol_hline.style) \
    ACCESSOR(DSET, DBSETZCOLHLINESTYLE, 1249, std::uint8_t, zcol_hline.style) \
    ACCESSOR(DGET, DBGETZCOLBACKCOLOR, 1250, std::uint32_t, zcol.back_color) \
    ACCESSOR(DSET, DBSETZCOLBACKCOLOR, 1251, std::uint32_t, zcol.back_color) \
    ACCESSOR(DGET, DBGETZCOLFORECOLOR, 1252, std::uint32_t, zcol.fore_color) \
    ACCESSOR(DSET, DBSETZCOLFORECOLOR, 1253, std::uint32_t, zcol.fore_color) \
    ACCESSOR(DGET, DBGETZCOLPATTERNCOLOR, 1254, std::uint32_t, zcol.pattern_color) \
    ACCESSOR(DSET, DBSETZCOLPATTERNCOLOR, 1255, std::uint32_t, zcol.pattern_color) \
    ACCESSOR(DGET, DBGETZCOLPATTERNTYPE, 1256, std::uint8_t, zcol.pattern_type) \
    ACCESSOR(DSET, DBSETZCOLPATTERNTYPE, 1257, std::uint8_t, zcol.pattern_type) \
    ACCESSOR(DGET, DBGETZCOLFORMAT, 1258, std::uint8_t, zcol.format) \
    ACCESSOR(DSET, DBSETZCOLFORMAT, 1259, std::uint8_t, zcol.format) \
    ACCESSOR(DGET, DBGETZCOLFONT, 1260, std::uint32_t, zcol.font) \
    ACCESSOR(ODD, DBSETZCOLFONT, 1261, void) \
    ACCESSOR(DGET, DBGETZCOLISTRANSPARENT, 1262, std::uint8_t, zcol.transparent) \
    ACCESSOR(DSET, DBSETZCOLISTRANSPARENT, 1263, std::uint8_t, zcol.transparent) \
    ACCESSOR(DGET, DBGETZCOLISVISIBLE, 1264, std::uint8_t, zcol.visible) \
    ACCESSOR(DSET, DBSETZCOLISVISIBLE, 1265, std::uint8_t, zcol.visible) \
    ACCESSOR(DGET, DBGETZCOLISSELECTED, 1266, std::uint8_t, zcol.selected) \
    ACCESSOR(DSETSEL, DBSETZCOLISSELECTED, 1267, std::uint8_t, zcol.selected) \
    ACCESSOR(ODD, DBGETCONNALIAS, 1268, void) \
    ACCESSOR(ODD, DBSETCONNALIAS, 1269, void) \
    ACCESSOR(SGET, DBGETISSUPERUNLEADED, 1270, std::uint8_t, super_unleaded) \
    ACCESSOR(SSET, DBSETISSUPERUNLEADED, 1271, std::uint8_t, super_unleaded) \
    ACCESSOR(SGET, DBGETUPPERLEFTICONPT, 1272, DataPoint, upper_left_icon) \
    ACCESSOR(SSET, DBSETUPPERLEFTICONPT, 1273, DataPoint, upper_left_icon) \
    ACCESSOR(DGET, DBGETSELECTCOLOR, 1274, std::uint32_t, selection.color) \
    ACCESSOR(DSET, DBSETSELECTCOLOR, 1275, std::uint32_t, selection.color) \
    ACCESSOR(SGET, DBGETISMINIMIZED, 1276, std::uint8_t, is_minimised) \
    ACCESSOR(SSET, DBSETISMINIMIZED, 1277, std::uint8_t, is_minimised) \
    ACCESSOR(DGETN, DBGETROWLIMIT, 1278, std::int32_t, row_limit) \
    ACCESSOR(DSET, DBSETROWLIMIT, 1279, std::int32_t, row_limit) \
    ACCESSOR(SGET, DBGETALLOWMIN, 1282, std::uint8_t, allow_minimise) \
    ACCESSOR(SSET, DBSETALLOWMIN, 1283, std::uint8_t, allow_minimise) \
    ACCESSOR(DGET, DBGETSHOULDVERIFYDELETE, 1284, std::uint8_t, verify_delete) \
    ACCESSOR(DSET, DBSETSHOULDVERIFYDELETE, 1285, std::uint8_t, verify_delete) \
    ACCESSOR(ODD, DBRESETCONNINFO, 1286, void) \
    ACCESSOR(DGET, DBGETTWIPSTITLEHEIGHT, 1287, std::int32_t, twips_title_height) \
    ACCESSOR(ODD, DBSETTWIPSTITLEHEIGHT, 1288, void) \
    ACCESSOR(DGET, DBGETTWIPSROWHEIGHT, 1289, std::int32_t, twips_row_height) \
    ACCESSOR(DSETTW, DBSETTWIPSROWHEIGHT, 1290, std::int32_t, twips_row_height, row_height, Y) \
    ACCESSOR(DGET, DBGETTWIPSCOLHDRHEIGHT, 1291, std::int32_t, header_height.twips) \
    ACCESSOR(DSETTW, DBSETTWIPSCOLHDRHEIGHT, 1292, std::int32_t, header_height.twips, header_height.pixels, Y) \
    ACCESSOR(DGET, DBGETTWIPSZCOLWIDTH, 1293, std::int32_t, zcol_width.twips) \
    ACCESSOR(DSETTW, DBSETTWIPSZCOLWIDTH, 1294, std::int32_t, zcol_width.twips, zcol_width.pixels, X) \
    ACCESSOR(DGET, DBGETISREADONLY, 1295, std::uint8_t, read_only) \
    ACCESSOR(DSET, DBSETISREADONLY, 1296, std::uint8_t, read_only) \
    ACCESSOR(ODD, DBSETEDITGLOBALHANDLE, 1298, void) \
    ACCESSOR(CGET, DBCOLGETCOLID, 2000, std::uint16_t, id) \
    ACCESSOR(CGET, DBCOLGETCOLORDER, 2001, std::uint16_t, order) \
    ACCESSOR(CSET, DBCOLSETCOLORDER, 2002, std::uint16_t, order) \
    ACCESSOR(CGET, DBCOLGETLABELBORDERCOLOR, 2003, std::uint32_t, label.border_color) \
    ACCESSOR(CSET, DBCOLSETLABELBORDERCOLOR, 2004, std::uint32_t, label.border_color) \
    ACCESSOR(CGET, DBCOLGETLABELBORDERISVISIBLE, 2005, std::uint8_t, label.border_visible) \
    ACCESSOR(CSET, DBCOLSETLABELBORDERISVISIBLE, 2006, std::uint8_t, label.border_visible) \
    ACCESSOR(CGETT, DBCOLGETLABELBORDERTHICKNESS, 2007, std::uint8_t, label.border_thickness) \
    ACCESSOR(CSETT, DBCOLSETLABELBORDERTHICKNESS, 2008, std::uint8_t, label.border_thickness) \
    ACCESSOR(CGET, DBCOLGETLABELBORDERSTYLE, 2009, std::uint8_t, label.border_style) \
    ACCESSOR(CSET, DBCOLSETLABELBORDERSTYLE, 2010, std::uint8_t, label.border_style) \
    ACCESSOR(CGET, DBCOLGETLABELBACKCOLOR, 2011, std::uint32_t, label.back_color) \
    ACCESSOR(CSET, DBCOLSETLABELBACKCOLOR, 2012, std::uint32_t, label.back_color) \
    ACCESSOR(CGET, DBCOLGETLABELFORECOLOR, 2013, std::uint32_t, label.fore_color) \
    ACCESSOR(CSET, DBCOLSETLABELFORECOLOR, 2014, std::uint32_t, label.fore_color) \
    ACCESSOR(CGET, DBCOLGETLABELPATTERNCOLOR, 2015, std::uint32_t, label.pattern_color) \
    ACCESSOR(CSET, DBCOLSETLABELPATTERNCOLOR, 2016, std::uint32_t, label.pattern_color) \
    ACCESSOR(CGET, DBCOLGETLABELPATTERNTYPE, 2017, std::uint8_t, label.pattern_type) \
    ACCESSOR(CSET, DBCOLSETLABELPATTERNTYPE, 2018, std::uint8_t, label.pattern_type) \
    ACCESSOR(CGET, DBCOLGETLABELFORMAT, 2019, std::uint8_t, label.format) \
    ACCESSOR(CSET, DBCOLSETLABELFORMAT, 2020, std::uint8_t, label.format) \
    ACCESSOR(CGET, DBCOLGETLABELFONT, 2021, std::uint32_t, label.font) \
    ACCESSOR(CSET, DBCOLSETLABELFONT, 2022, std::uint32_t, label.font) \
    ACCESSOR(CGET, DBCOLGETLABELISTRANSPARENT, 2023, std::uint8_t, label.transparent) \
    ACCESSOR(CSET, DBCOLSETLABELISTRANSPARENT, 2024, std::uint8_t, label.transparent) \
    ACCESSOR(CGET, DBCOLGETLABELISVISIBLE, 2025, std::uint8_t, label.visible) \
    ACCESSOR(CSET, DBCOLSETLABELISVISIBLE, 2026, std::uint8_t, label.visible) \
    ACCESSOR(CGET, DBCOLGETLABELISSELECTED, 2027, std::uint8_t, label.selected) \
    ACCESSOR(CSETSEL, DBCOLSETLABELISSELECTED, 2028, std::uint8_t, label.selected) \
    ACCESSOR(CGET, DBCOLGETLABELSHAPE, 2029, DataPixelRect, label_shape) \
    ACCESSOR(CSETSHAPE, DBCOLSETLABELSHAPE, 2030, DataPixelRect, label_shape, twips_label_shape) \
    ACCESSOR(CGET, DBCOLGETLABELSTRING, 2031, char*, label_string) \
    ACCESSOR(CSETSTR, DBCOLSETLABELSTRING, 2032, const char*, label_string) \
    ACCESSOR(CGETHANDLES, DBCOLGETLABELHANDLES, 2033, DataPixelRect*, label_handles) \
    ACCESSOR(CSETHANDLES, DBCOLSETLABELHANDLES, 2034, DataPixelRect*, label_handles) \
    ACCESSOR(CGET, DBCOLGETCELLBORDERCOLOR, 2035, std::uint32_t, cell.border_color) \
    ACCESSOR(CSET, DBCOLSETCELLBORDERCOLOR, 2036, std::uint32_t, cell.border_color) \
    ACCESSOR(CGET, DBCOLGETCELLBORDERISVISIBLE, 2037, std::uint8_t, cell.border_visible) \
    ACCESSOR(CSET, DBCOLSETCELLBORDERISVISIBLE, 2038, std::uint8_t, cell.border_visible) \
    ACCESSOR(CGETT, DBCOLGETCELLBORDERTHICKNESS, 2039, std::uint8_t, cell.border_thickness) \
    ACCESSOR(CSETT, DBCOLSETCELLBORDERTHICKNESS, 2040, std::uint8_t, cell.border_thickness) \
    ACCESSOR(CGET, DBCOLGETCELLBORDERSTYLE, 2041, std::uint8_t, cell.border_style) \
    ACCESSOR(CSET, DBCOLSETCELLBORDERSTYLE, 2042, std::uint8_t, cell.border_style) \
    ACCESSOR(CGET, DBCOLGETCELLBACKCOLOR, 2043, std::uint32_t, cell.back_color) \
    ACCESSOR(CSET, DBCOLSETCELLBACKCOLOR, 2044, std::uint32_t, cell.back_color) \
    ACCESSOR(CGET, DBCOLGETCELLFORECOLOR, 2045, std::uint32_t, cell.fore_color) \
    ACCESSOR(CSET, DBCOLSETCELLFORECOLOR, 2046, std::uint32_t, cell.fore_color) \
    ACCESSOR(CGET, DBCOLGETCELLPATTERNCOLOR, 2047, std::uint32_t, cell.pattern_color) \
    ACCESSOR(CSET, DBCOLSETCELLPATTERNCOLOR, 2048, std::uint32_t, cell.pattern_color) \
    ACCESSOR(CGET, DBCOLGETCELLPATTERNTYPE, 2049, std::uint8_t, cell.pattern_type) \
    ACCESSOR(CSET, DBCOLSETCELLPATTERNTYPE, 2050, std::uint8_t, cell.pattern_type) \
    ACCESSOR(CGET, DBCOLGETCELLFORMAT, 2051, std::uint8_t, cell.format) \
    ACCESSOR(CSET, DBCOLSETCELLFORMAT, 2052, std::uint8_t, cell.format) \
    ACCESSOR(CGET, DBCOLGETCELLFONT, 2053, std::uint32_t, cell.font) \
    ACCESSOR(ODD, DBCOLSETCELLFONT, 2054, void) \
    ACCESSOR(CGET, DBCOLGETCELLISTRANSPARENT, 2055, std::uint8_t, cell.transparent) \
    ACCESSOR(CSET, DBCOLSETCELLISTRANSPARENT, 2056, std::uint8_t, cell.transparent) \
    ACCESSOR(CGET, DBCOLGETCELLISVISIBLE, 2057, std::uint8_t, cell.visible) \
    ACCESSOR(CSET, DBCOLSETCELLISVISIBLE, 2058, std::uint8_t, cell.visible) \
    ACCESSOR(CGET, DBCOLGETCELLISSELECTED, 2059, std::uint8_t, cell.selected) \
    ACCESSOR(CSETSEL, DBCOLSETCELLISSELECTED, 2060, std::uint8_t, cell.selected) \
    ACCESSOR(CGET, DBCOLGETCELLSHAPE, 2061, DataPixelRect, cell_shape) \
    ACCESSOR(CSETSHAPE, DBCOLSETCELLSHAPE, 2062, DataPixelRect, cell_shape, twips_cell_shape) \
    ACCESSOR(CGETHANDLES, DBCOLGETCELLHANDLES, 2063, DataPixelRect*, cell_handles) \
    ACCESSOR(CSETHANDLES, DBCOLSETCELLHANDLES, 2064, DataPixelRect*, cell_handles) \
    ACCESSOR(CGET, DBCOLGETCOLXLEFTSIDE, 2065, std::int16_t, x_left) \
    ACCESSOR(CSETPX, DBCOLSETCOLXLEFTSIDE, 2066, std::int16_t, x_left, twips_x_left, X) \
    ACCESSOR(CGET, DBCOLGETCOLWIDTH, 2067, std::int16_t, width) \
    ACCESSOR(ODD, DBCOLSETCOLWIDTH, 2068, void) \
    ACCESSOR(ODD, DBCOLGETCOLHIDDEN, 2069, void) \
    ACCESSOR(ODD, DBCOLSETCOLHIDDEN, 2070, void) \
    ACCESSOR(CGET, DBCOLGETFIELDALIGN, 2071, std::uint8_t, field_align) \
    ACCESSOR(CSET, DBCOLSETFIELDALIGN, 2072, std::uint8_t, field_align) \
    ACCESSOR(CGET, DBCOLGETFIELDISLOCKED, 2073, std::uint8_t, field_locked) \
    ACCESSOR(CSET, DBCOLSETFIELDISLOCKED, 2074, std::uint8_t, field_locked) \
    ACCESSOR(CGET, DBCOLGETFIELDISVISIBLE, 2075, std::uint8_t, field_visible) \
    ACCESSOR(CSET, DBCOLSETFIELDISVISIBLE, 2076, std::uint8_t, field_visible) \
    ACCESSOR(CGET, DBCOLGETPAD, 2077, void*, label_anchor) \
    ACCESSOR(CSET, DBCOLSETPAD, 2078, void*, label_anchor) \
    ACCESSOR(CGET, DBCOLGETROWPAD, 2079, void*, cell_anchor) \
    ACCESSOR(CSET, DBCOLSETROWPAD, 2080, void*, cell_anchor) \
    ACCESSOR(CGET, DBCOLGETPDBCOLSIBLING, 2081, DataColumn*, twin) \
    ACCESSOR(CSET, DBCOLSETPDBCOLSIBLING, 2082, DataColumn*, twin) \
    ACCESSOR(CGET, DBCOLGETDATATYPE, 2083, char*, data_type) \
    ACCESSOR(CSETSTR, DBCOLSETDATATYPE, 2084, const char*, data_type) \
    ACCESSOR(CGET, DBCOLGETDATATYPEVAL, 2085, std::uint8_t, data_type_value) \
    ACCESSOR(CSET, DBCOLSETDATATYPEVAL, 2086, std::uint8_t, data_type_value) \
    ACCESSOR(CGET, DBCOLGETALIAS, 2087, char*, alias) \
    ACCESSOR(CSETSTR, DBCOLSETALIAS, 2088, const char*, alias) \
    ACCESSOR(CGET, DBCOLGETTABLE, 2089, char*, table) \
    ACCESSOR(CSETSTR, DBCOLSETTABLE, 2090, const char*, table) \
    ACCESSOR(ODD, DBCOLGETSORT, 2091, void) \
    ACCESSOR(ODD, DBCOLSETSORT, 2092, void) \
    ACCESSOR(CGET, DBCOLGETISREF, 2093, std::uint8_t, is_reference) \
    ACCESSOR(ODD, DBCOLSETISREF, 2094, void) \
    ACCESSOR(CGET, DBCOLGETISGROUP, 2095, std::uint8_t, is_group) \
    ACCESSOR(CSET, DBCOLSETISGROUP, 2096, std::uint8_t, is_group) \
    ACCESSOR(CGET, DBCOLGETCHARTORDER, 2097, std::uint16_t, chart_order) \
    ACCESSOR(CSET, DBCOLSETCHARTORDER, 2098, std::uint16_t, chart_order) \
    ACCESSOR(CGET, DBCOLGETCALCTYPE, 2099, std::uint8_t, calc_type) \
    ACCESSOR(CSET, DBCOLSETCALCTYPE, 2100, std::uint8_t, calc_type) \
    ACCESSOR(CGET, DBCOLGETISREADONLY, 2101, std::uint8_t, read_only) \
    ACCESSOR(CSET, DBCOLSETISREADONLY, 2102, std::uint8_t, read_only) \
    ACCESSOR(CGET, DBCOLGETFORMATSTRING, 2103, char*, format_string) \
    ACCESSOR(CSETSTR, DBCOLSETFORMATSTRING, 2104, const char*, format_string) \
    ACCESSOR(CGET, DBCOLGETFORMATVAL, 2105, std::uint8_t, format_value) \
    ACCESSOR(CSET, DBCOLSETFORMATVAL, 2106, std::uint8_t, format_value) \
    ACCESSOR(CGET, DBCOLGETSORTDIRECTION, 2107, std::uint8_t, sort_direction) \
    ACCESSOR(CSET, DBCOLSETSORTDIRECTION, 2108, std::uint8_t, sort_direction) \
    ACCESSOR(CGET, DBCOLGETSORTORDER, 2109, std::uint16_t, sort_order) \
    ACCESSOR(CSET, DBCOLSETSORTORDER, 2110, std::uint16_t, sort_order) \
    ACCESSOR(CGET, DBCOLGETTWIPSLABELSHAPE, 2111, DataTwipsRect, twips_label_shape) \
    ACCESSOR(CSETTSHAPE, DBCOLSETTWIPSLABELSHAPE, 2112, DataTwipsRect, twips_label_shape, label_shape) \
    ACCESSOR(CGET, DBCOLGETTWIPSCELLSHAPE, 2113, DataTwipsRect, twips_cell_shape) \
    ACCESSOR(CSETTSHAPE, DBCOLSETTWIPSCELLSHAPE, 2114, DataTwipsRect, twips_cell_shape, cell_shape) \
    ACCESSOR(CGET, DBCOLGETTWIPSCOLXLEFTSIDE, 2115, std::int32_t, twips_x_left) \
    ACCESSOR(CSETTW, DBCOLSETTWIPSCOLXLEFTSIDE, 2116, std::int32_t, twips_x_left, x_left, X) \
    ACCESSOR(CGET, DBCOLGETTWIPSCOLWIDTH, 2117, std::int32_t, twips_width) \
    ACCESSOR(ODD, DBCOLSETTWIPSCOLWIDTH, 2118, void) \
    ACCESSOR(CGET, DBCOLGETISRUNONLY, 2119, std::uint8_t, run_only) \
    ACCESSOR(CSET, DBCOLSETISRUNONLY, 2120, std::uint8_t, run_only) \
    ACCESSOR(SGET, DBGETHWNDDATAOBJ, 6003, std::uint32_t, window) \
    ACCESSOR(SSET, DBSETHWNDDATAOBJ, 6004, std::uint32_t, window) \
    ACCESSOR(SGET, DBGETISSBVISIBLE, 6005, std::uint8_t, status_bar_visible) \
    ACCESSOR(ODD, DBSETISSBVISIBLE, 6006, void) \
    ACCESSOR(SGET, DBGETSTATBARDATAOBJ, 6014, StatusBarHandle, status_bar)
