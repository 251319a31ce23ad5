// QRLADT's ordinal table, read by the module loader: the registration, the control procedures
// (one per class, each the shared protocol of cells.cpp), the property functions, the method
// exports built so far and the design-time family.
#include "classes/app_window_class.h"
#include "classes/any_class.h"
#include "classes/cells.h"
#include "classes/ole_chart_classes.h"
#include "classes/clipboard_class.h"
#include "classes/link_class.h"
#include "classes/common_methods.h"
#include "classes/common_properties.h"
#include "classes/control_classes.h"
#include "classes/data_class.h"
#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "classes/matrix_class.h"
#include "classes/item_list_classes.h"
#include "classes/qrladt.h"
#include "platform/kernel/module_loader.h"

namespace {

// The control procedures share one signature with no parameter for the class, so the class is
// carried in the template argument. Each ordinal used gives a separate function with its own
// address, which the export table needs to tell the classes apart. BUTADTCONTROL, for example,
// becomes ControlProcedure<204> and hands 204 to Control ahead of the caller's arguments. The
// argument is a 16-bit constant, so a value above 65535 is refused when the code is compiled. The
// anonymous namespace keeps the template private to this source, and callers reach it through the
// exported names.
template <std::uint16_t Ordinal>
std::uint16_t ControlProcedure(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                               std::uintptr_t block) {
    // The session, code, context and block go on unchanged and the answer comes back unchanged, so
    // this layer adds nothing but the ordinal. Context and block travel as plain integers wide
    // enough for a pointer, and what they point to depends on the code: in the any-class handling,
    // for instance, code ZSI_ADT_CREATE reads the block as a ZSIADTCREATEBLOCK and
    // ZSI_ADT_GETPROPERTY reads it as a ZSIADTPROPERTYBLOCK. No null test is made here, so a check
    // for a new code belongs in the shared protocol or in the class's own handler, not in this
    // forwarding step.
    return merok::adt::Control(Ordinal, session, code, context, block);
}

}  // namespace

extern "C" {

// Defines one exported control procedure that forwards to the template instance for its ordinal.
// The parameter list has to stay the same as in the class headers, such as the declaration of
// ANYADTCONTROL in any_class.h: these names have C linkage, so a second parameter list under the
// same name is a conflict and not an overload. C linkage also keeps the plain name, without the
// decoration that C++ adds for parameter types. The ordinal must be a constant expression because
// it ends up as a template argument. A change to the protocol's arguments therefore touches the
// headers, this macro and the template together.
#define MEROK_ADT_CONTROL(name, ordinal)                                               \
    std::uint16_t name(ZSISESSION session, std::uint16_t code, std::uintptr_t context, \
                       std::uintptr_t block) {                                         \
        return ControlProcedure<ordinal>(session, code, context, block);               \
    }
// The number given here is what Control receives, while the number in the export table is what the
// loader sees. Nothing ties the two together, so a line here and its table row must be changed as
// a pair. If GRADTCONTROL were generated with 202 and still exported as 203, it would compile and
// run the control protocol for LBADTCONTROL's ordinal. The run has gaps: LINKADTCONTROL (212) and
// CLPADTCONTROL (219) have table rows but are not generated here, so adding them to this list
// would define those names a second time.
MEROK_ADT_CONTROL(OBJADTCONTROL, 200)
MEROK_ADT_CONTROL(ANYADTCONTROL, 201)
MEROK_ADT_CONTROL(LBADTCONTROL, 202)
MEROK_ADT_CONTROL(GRADTCONTROL, 203)
MEROK_ADT_CONTROL(BUTADTCONTROL, 204)
MEROK_ADT_CONTROL(PBADTCONTROL, 205)
MEROK_ADT_CONTROL(RBADTCONTROL, 206)
MEROK_ADT_CONTROL(SBADTCONTROL, 207)
MEROK_ADT_CONTROL(CHADTCONTROL, 208)
MEROK_ADT_CONTROL(EFADTCONTROL, 209)
MEROK_ADT_CONTROL(CBADTCONTROL, 210)
MEROK_ADT_CONTROL(SCREENADTCONTROL, 211)
MEROK_ADT_CONTROL(MATRIXADTCONTROL, 213)
MEROK_ADT_CONTROL(LINEADTCONTROL, 215)
MEROK_ADT_CONTROL(OLEADTCONTROL, 216)
MEROK_ADT_CONTROL(CHTADTCONTROL, 217)
MEROK_ADT_CONTROL(DRWADTCONTROL, 218)
MEROK_ADT_CONTROL(TIMERADTCONTROL, 220)
MEROK_ADT_CONTROL(GROUPADTCONTROL, 221)
MEROK_ADT_CONTROL(STATICADTCONTROL, 222)
MEROK_ADT_CONTROL(DBADTCONTROL, 223)
#undef MEROK_ADT_CONTROL

const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // Most rows hold an ordinal, a name, an address and sometimes a signature string. The string
    // has one letter for the result, then one per parameter: SCREENMENUINSERT answers a 16-bit
    // integer and takes a reference, two 16-bit integers, a text and a 16-bit integer, written
    // "hohhsh". Changing a parameter list means changing its string, which the compiler does not
    // compare. Rows are grouped by subject, not sorted: 97 is followed by 82, and 1049 by 903, so
    // a search must not assume rising ordinals. The EXPORTS macros stand without a comma after
    // them, so their rows must bring their own.
    static const merok::kernel::ModuleExport kExports[] = {
        {3, "AUTHORI_IIIL", ExportAddress(AUTHORI_IIIL)},
        {4, "AUTHORI_ILII", ExportAddress(AUTHORI_ILII)},
        {7, "AUTHORL_III", ExportAddress(AUTHORL_III)},
        {8, "AUTHORL_ILI", ExportAddress(AUTHORL_ILI)},
        {9, "AUTHORL_ISS", ExportAddress(AUTHORL_ISS)},
        {10, "AUTHORV_IIII", ExportAddress(AUTHORV_IIII)},
        {11, "AUTHORI_ISSS", ExportAddress(AUTHORI_ISSS)},
        {12, "AUTHORI_IISI", ExportAddress(AUTHORI_IISI)},
        {13, "AUTHORI_ILIL", ExportAddress(AUTHORI_ILIL)},
        {14, "AUTHORI_SSSS", ExportAddress(AUTHORI_SSSS)},
        {15, "AUTHORI_LLLL", ExportAddress(AUTHORI_LLLL)},
        {16, "AUTHORI_PIPI", ExportAddress(AUTHORI_PIPI)},
        {17, "AUTHORI_IIII", ExportAddress(AUTHORI_IIII)},
        {18, "AUTHORI_IPSPSPS", ExportAddress(AUTHORI_IPSPSPS)},
        {19, "AUTHORI_LALL", ExportAddress(AUTHORI_LALL)},
        {20, "AUTHORI_SIS", ExportAddress(AUTHORI_SIS)},
        {21, "AUTHORV_IIIII", ExportAddress(AUTHORV_IIIII)},
        {22, "AUTHORI_SSS", ExportAddress(AUTHORI_SSS)},
        {23, "AUTHORS_SI", ExportAddress(AUTHORS_SI)},
        {24, "AUTHORS_IL", ExportAddress(AUTHORS_IL)},
        {25, "AUTHORS_II", ExportAddress(AUTHORS_II)},
        {26, "AUTHORS_LS", ExportAddress(AUTHORS_LS)},
        {27, "AUTHORS_LL", ExportAddress(AUTHORS_LL)},
        {28, "AUTHORV_II", ExportAddress(AUTHORV_II)},
        {29, "AUTHORV_IS", ExportAddress(AUTHORV_IS)},
        {30, "AUTHORV_SI", ExportAddress(AUTHORV_SI)},
        {31, "AUTHORI_SI", ExportAddress(AUTHORI_SI)},
        {32, "AUTHORI_SS", ExportAddress(AUTHORI_SS)},
        {33, "AUTHORI_PI", ExportAddress(AUTHORI_PI)},
        {34, "AUTHORI_IL", ExportAddress(AUTHORI_IL)},
        {35, "AUTHORI_II", ExportAddress(AUTHORI_II)},
        {36, "AUTHORI_IS", ExportAddress(AUTHORI_IS)},
        {37, "AUTHORI_LS", ExportAddress(AUTHORI_LS)},
        {38, "AUTHORI_LL", ExportAddress(AUTHORI_LL)},
        {39, "AUTHORI_LI", ExportAddress(AUTHORI_LI)},
        {40, "AUTHORI_AA", ExportAddress(AUTHORI_AA)},
        {41, "AUTHORI_AI", ExportAddress(AUTHORI_AI)},
        {42, "AUTHORI_AS", ExportAddress(AUTHORI_AS)},
        {43, "AUTHORI_IID", ExportAddress(AUTHORI_IID)},
        {44, "AUTHORI_IIL", ExportAddress(AUTHORI_IIL)},
        {45, "AUTHORI_III", ExportAddress(AUTHORI_III)},
        {46, "AUTHORI_IIS", ExportAddress(AUTHORI_IIS)},
        {47, "AUTHORI_ILS", ExportAddress(AUTHORI_ILS)},
        {48, "AUTHORI_ILL", ExportAddress(AUTHORI_ILL)},
        {49, "AUTHORI_ILI", ExportAddress(AUTHORI_ILI)},
        {50, "AUTHORI_IPI", ExportAddress(AUTHORI_IPI)},
        {51, "AUTHORI_ISS", ExportAddress(AUTHORI_ISS)},
        {52, "AUTHORL_IL", ExportAddress(AUTHORL_IL)},
        {53, "AUTHORL_II", ExportAddress(AUTHORL_II)},
        {54, "AUTHORS_V", ExportAddress(AUTHORS_V)},
        {55, "AUTHORS_S", ExportAddress(AUTHORS_S)},
        {56, "AUTHORS_L", ExportAddress(AUTHORS_L)},
        {57, "AUTHORS_I", ExportAddress(AUTHORS_I)},
        {58, "AUTHORV_I", ExportAddress(AUTHORV_I)},
        {59, "AUTHORV_V", ExportAddress(AUTHORV_V)},
        {60, "AUTHORV_S", ExportAddress(AUTHORV_S)},
        {61, "AUTHORI_V", ExportAddress(AUTHORI_V)},
        {62, "AUTHORI_S", ExportAddress(AUTHORI_S)},
        {63, "AUTHORI_L", ExportAddress(AUTHORI_L)},
        {64, "AUTHORI_I", ExportAddress(AUTHORI_I)},
        {65, "AUTHORI_A", ExportAddress(AUTHORI_A)},
        {66, "AUTHORL_L", ExportAddress(AUTHORL_L)},
        {67, "AUTHORL_I", ExportAddress(AUTHORL_I)},
        {68, "AUTHORL_V", ExportAddress(AUTHORL_V)},
        {69, "AUTHORI_SSISS", ExportAddress(AUTHORI_SSISS)},
        {70, "AUTHORI_LLSLL", ExportAddress(AUTHORI_LLSLL)},
        {71, "AUTHORI_LLALL", ExportAddress(AUTHORI_LLALL)},
        {72, "AUTHORI_IIIII", ExportAddress(AUTHORI_IIIII)},
        {73, "AUTHORI_LLS", ExportAddress(AUTHORI_LLS)},
        {74, "AUTHORI_PIPIPIPI", ExportAddress(AUTHORI_PIPIPIPI)},
        {75, "AUTHORI_IPSPIPS", ExportAddress(AUTHORI_IPSPIPS)},
        {76, "AUTHORV_IIIS", ExportAddress(AUTHORV_IIIS)},
        {78, "AUTHORI_IIIS", ExportAddress(AUTHORI_IIIS)},
        {79, "AUTHORI_SSSI", ExportAddress(AUTHORI_SSSI)},
        {80, "AUTHORI_ISSISS", ExportAddress(AUTHORI_ISSISS)},
        {81, "AUTHORI_IPSPSPIPSPS", ExportAddress(AUTHORI_IPSPSPIPSPS)},
        {84, "AUTHORV_IIS", ExportAddress(AUTHORV_IIS)},
        {85, "AUTHORI_IIPDPL", ExportAddress(AUTHORI_IIPDPL)},
        {86, "AUTHORI_IIPLPL", ExportAddress(AUTHORI_IIPLPL)},
        {87, "AUTHORI_IIPSPL", ExportAddress(AUTHORI_IIPSPL)},
        {89, "AUTHORI_ISIPI", ExportAddress(AUTHORI_ISIPI)},
        {91, "AUTHORS_SII", ExportAddress(AUTHORS_SII)},
        {93, "AUTHORS_IIS", ExportAddress(AUTHORS_IIS)},
        {97, "AUTHORI_IPIPIPI", ExportAddress(AUTHORI_IPIPIPI)},
        {82, "ANYOBJADTSCREENOBJECT", ExportAddress(ANYOBJADTSCREENOBJECT)},
        {83, "AUTHORGETSET", ExportAddress(AUTHORGETSET)},
        {94, "AUTHORSET", ExportAddress(AUTHORSET)},
        {95, "AUTHORGET", ExportAddress(AUTHORGET)},
        {88, "MENUADTNEXTACCELNAME", ExportAddress(MENUADTNEXTACCELNAME), "shl"},
        {100, "ADTREGISTER", ExportAddress(ADTREGISTER)},
        {101, "ADTNAME", ExportAddress(ADTNAME)},
        {110, "ANYADTCREATE", ExportAddress(ANYADTCREATE)},
        {111, "ANYADTGET", ExportAddress(ANYADTGET)},
        {112, "ANYADTSET", ExportAddress(ANYADTSET)},
        {113, "ANYADTASSIGN", ExportAddress(ANYADTASSIGN)},
        {114, "MATRIXOBJCREATE", ExportAddress(MATRIXOBJCREATE)},
        {115, "OBJADTCREATE", ExportAddress(OBJADTCREATE)},
        {116, "OBJADTGET", ExportAddress(OBJADTGET)},
        {117, "OBJADTSET", ExportAddress(OBJADTSET)},
        {118, "OBJADTASSIGN", ExportAddress(OBJADTASSIGN)},
        {119, "MATRIXOBJCOPY", ExportAddress(MATRIXOBJCOPY)},
        {130, "BUTADTGET", ExportAddress(BUTADTGET)},
        {131, "BUTADTSET", ExportAddress(BUTADTSET)},
        {132, "PBADTGET", ExportAddress(PBADTGET)},
        {133, "PBADTSET", ExportAddress(PBADTSET)},
        {135, "RBADTGET", ExportAddress(RBADTGET)},
        {136, "RBADTSET", ExportAddress(RBADTSET)},
        {140, "SBADTGET", ExportAddress(SBADTGET)},
        {141, "SBADTSET", ExportAddress(SBADTSET)},
        {145, "CHADTGET", ExportAddress(CHADTGET)},
        {146, "CHADTSET", ExportAddress(CHADTSET)},
        {159, "SCREENADTGET", ExportAddress(SCREENADTGET)},
        {160, "SCREENADTSET", ExportAddress(SCREENADTSET)},
        {165, "ADTLOOKUP", ExportAddress(ADTLOOKUP)},
        {166, "CONVERTANDSETPROPERTYDATA", ExportAddress(CONVERTANDSETPROPERTYDATA)},
        {171, "GETANDCONVERTPROPERTYDATA", ExportAddress(GETANDCONVERTPROPERTYDATA)},
        {200, "OBJADTCONTROL", ExportAddress(OBJADTCONTROL)},
        {201, "ANYADTCONTROL", ExportAddress(ANYADTCONTROL)},
        {202, "LBADTCONTROL", ExportAddress(LBADTCONTROL)},
        {203, "GRADTCONTROL", ExportAddress(GRADTCONTROL)},
        {204, "BUTADTCONTROL", ExportAddress(BUTADTCONTROL)},
        {205, "PBADTCONTROL", ExportAddress(PBADTCONTROL)},
        {206, "RBADTCONTROL", ExportAddress(RBADTCONTROL)},
        {207, "SBADTCONTROL", ExportAddress(SBADTCONTROL)},
        {208, "CHADTCONTROL", ExportAddress(CHADTCONTROL)},
        {209, "EFADTCONTROL", ExportAddress(EFADTCONTROL)},
        {210, "CBADTCONTROL", ExportAddress(CBADTCONTROL)},
        {211, "SCREENADTCONTROL", ExportAddress(SCREENADTCONTROL)},
        {212, "LINKADTCONTROL", ExportAddress(LINKADTCONTROL)},
        {213, "MATRIXADTCONTROL", ExportAddress(MATRIXADTCONTROL)},
        {215, "LINEADTCONTROL", ExportAddress(LINEADTCONTROL)},
        {216, "OLEADTCONTROL", ExportAddress(OLEADTCONTROL)},
        {217, "CHTADTCONTROL", ExportAddress(CHTADTCONTROL)},
        {218, "DRWADTCONTROL", ExportAddress(DRWADTCONTROL)},
        {219, "CLPADTCONTROL", ExportAddress(CLPADTCONTROL)},
        {220, "TIMERADTCONTROL", ExportAddress(TIMERADTCONTROL)},
        {221, "GROUPADTCONTROL", ExportAddress(GROUPADTCONTROL)},
        {222, "STATICADTCONTROL", ExportAddress(STATICADTCONTROL)},
        {223, "DBADTCONTROL", ExportAddress(DBADTCONTROL)},
        {224, "OBJADTNAMESET", ExportAddress(OBJADTNAMESET)},
        MEROK_ITEM_LIST_EXPORTS
        {300, "OBJADTCLASS", ExportAddress(OBJADTCLASS), "so"},
        {301, "OBJADTMOVE", ExportAddress(OBJADTMOVE), "holl"},
        {302, "OBJADTPOSITION", ExportAddress(OBJADTPOSITION), "hollll"},
        {303, "OBJADTFONTSELECT", ExportAddress(OBJADTFONTSELECT), "ho"},
        {304, "OBJADTGETSCRIPT", ExportAddress(OBJADTGETSCRIPT), "sos"},
        {305, "OBJADTSETSCRIPT", ExportAddress(OBJADTSETSCRIPT), "hoss"},
        {306, "OBJADTCREATENEW", ExportAddress(OBJADTCREATENEW)},
        {308, "OBJADTAUTHORCREATE", ExportAddress(OBJADTAUTHORCREATE)},
        {310, "OBJADTDESTROY", ExportAddress(OBJADTDESTROY)},
        {307, "ANYOBJADTCREATENEW", ExportAddress(ANYOBJADTCREATENEW)},
        {309, "ANYOBJADTAUTHORCREATE", ExportAddress(ANYOBJADTAUTHORCREATE)},
        {311, "ANYOBJADTDESTROY", ExportAddress(ANYOBJADTDESTROY)},
        {312, "OBJADTSETFOCUS", ExportAddress(OBJADTSETFOCUS), "ho"},
        {313, "ANYOBJADTSETFOCUS", ExportAddress(ANYOBJADTSETFOCUS)},
        {314, "OBJADTDOEVENT", ExportAddress(OBJADTDOEVENT), "hos"},
        {315, "OBJADTDDECLIENTLINKREQUEST", ExportAddress(OBJADTDDECLIENTLINKREQUEST), "ho"},
        {316, "OBJADTDDECLIENTLINKEXECUTE", ExportAddress(OBJADTDDECLIENTLINKEXECUTE), "hos"},
        {317, "OBJADTDDECLIENTLINKPOKE", ExportAddress(OBJADTDDECLIENTLINKPOKE), "ho"},
        {318, "OBJADTLOADCURSOR", ExportAddress(OBJADTLOADCURSOR), "hos"},
        {324, "OBJADTPICTURELOAD", ExportAddress(OBJADTPICTURELOAD), "hos"},
        {329, "OBJADTCOPYCURSOR", ExportAddress(OBJADTCOPYCURSOR), "hos"},
        {346, "OBJADTPICTURECOPY", ExportAddress(OBJADTPICTURECOPY), "hos"},
        {319, "OBJADTSETPROPERTYDATA", ExportAddress(OBJADTSETPROPERTYDATA), "hos"},
        {323, "OBJADTGETHANDLE", ExportAddress(OBJADTGETHANDLE), "lo"},
        {328, "OBJADTDDEUSEDATA", ExportAddress(OBJADTDDEUSEDATA), "ho"},
        {327, "_OBJADTDOEVENTARGS", ExportAddress(_OBJADTDOEVENTARGS)},
        {345, "ANYOBJADTGETADTADDR", ExportAddress(ANYOBJADTGETADTADDR)},
        {320, "OBJADTGETADTADDR", ExportAddress(OBJADTGETADTADDR), "lo"},
        {325, "QLSETPROPERTYVALUE", ExportAddress(QLSETPROPERTYVALUE), "hoss"},
        {326, "QLGETPROPERTYVALUE", ExportAddress(QLGETPROPERTYVALUE), "sos"},
        {330, "OBJADTFINDEVENT", ExportAddress(OBJADTFINDEVENT), "sosh"},
        {332, "OBJADTREPAINT", ExportAddress(OBJADTREPAINT), "ho"},
        {364, "OBJADTNEXTPROPERTY", ExportAddress(OBJADTNEXTPROPERTY), "sos"},
        {375, "OBJADTFINDPROPERTY", ExportAddress(OBJADTFINDPROPERTY), "sosh"},
        {367, "OBJADTGETCLASSNAME", ExportAddress(OBJADTGETCLASSNAME)},
        {374, "OBJADTCREATEOBJECT", ExportAddress(OBJADTCREATEOBJECT)},
        {376, "OBJGETCLASSNAMEFROMID", ExportAddress(OBJGETCLASSNAMEFROMID)},
        {1000, "MATRIXADTADDROW", ExportAddress(MATRIXADTADDROW), "holl"},
        {1001, "MATRIXADTADDCOLUMN", ExportAddress(MATRIXADTADDCOLUMN), "holl"},
        {1002, "MATRIXADTDELETEROW", ExportAddress(MATRIXADTDELETEROW), "hol"},
        {1003, "MATRIXADTDELETECOLUMN", ExportAddress(MATRIXADTDELETECOLUMN), "hol"},
        {1004, "MATRIXADTNUMROWS", ExportAddress(MATRIXADTNUMROWS), "lo"},
        {1005, "MATRIXADTNUMCOLUMNS", ExportAddress(MATRIXADTNUMCOLUMNS), "lo"},
        {1006, "MATRIXADTMARKROW", ExportAddress(MATRIXADTMARKROW), "hol"},
        {1007, "MATRIXADTMARKCOLUMN", ExportAddress(MATRIXADTMARKCOLUMN), "hol"},
        {1008, "MATRIXADTUNMARKROW", ExportAddress(MATRIXADTUNMARKROW), "hol"},
        {1009, "MATRIXADTUNMARKCOLUMN", ExportAddress(MATRIXADTUNMARKCOLUMN), "hol"},
        {1010, "MATRIXADTDELETEMARKEDROWS", ExportAddress(MATRIXADTDELETEMARKEDROWS), "ho"},
        {1011, "MATRIXADTDELETEMARKEDCOLUMNS", ExportAddress(MATRIXADTDELETEMARKEDCOLUMNS), "ho"},
        {1012, "MATRIXADTLOCATEMARKEDROW", ExportAddress(MATRIXADTLOCATEMARKEDROW), "holL"},
        {1013, "MATRIXADTLOCATEMARKEDCOLUMN", ExportAddress(MATRIXADTLOCATEMARKEDCOLUMN), "holL"},
        {1014, "MATRIXADTLOCATEUNMARKEDROW", ExportAddress(MATRIXADTLOCATEUNMARKEDROW), "holL"},
        {1015, "MATRIXADTLOCATEUNMARKEDCOLUMN", ExportAddress(MATRIXADTLOCATEUNMARKEDCOLUMN), "holL"},
        {1016, "MATRIXADTGETROWINFO", ExportAddress(MATRIXADTGETROWINFO), "holH"},
        {1017, "MATRIXADTGETCOLUMNINFO", ExportAddress(MATRIXADTGETCOLUMNINFO), "holH"},
        {1018, "MATRIXADTMOVEROW", ExportAddress(MATRIXADTMOVEROW), "holl"},
        {1019, "MATRIXADTMOVECOLUMN", ExportAddress(MATRIXADTMOVECOLUMN), "holl"},
        {1020, "MATRIXADTSWAPROWS", ExportAddress(MATRIXADTSWAPROWS), "holl"},
        {1021, "MATRIXADTSWAPCOLUMNS", ExportAddress(MATRIXADTSWAPCOLUMNS), "holl"},
        {1022, "MATRIXADTSWAPCELLS", ExportAddress(MATRIXADTSWAPCELLS), "hollll"},
        {1023, "MATRIXADTCOPYROW", ExportAddress(MATRIXADTCOPYROW), "holl"},
        {1024, "MATRIXADTCOPYCOLUMN", ExportAddress(MATRIXADTCOPYCOLUMN), "holl"},
        {1025, "MATRIXADTCOPYCELL", ExportAddress(MATRIXADTCOPYCELL), "hollll"},
        {1026, "MATRIXADTINITCELL", ExportAddress(MATRIXADTINITCELL), "holl"},
        {1027, "MATRIXADTSETCELLSTRING", ExportAddress(MATRIXADTSETCELLSTRING), "holls"},
        {1028, "MATRIXADTSETCELLLONG", ExportAddress(MATRIXADTSETCELLLONG), "holll"},
        {1029, "MATRIXADTSETCELLDOUBLE", ExportAddress(MATRIXADTSETCELLDOUBLE), "holld"},
        {1030, "MATRIXADTSETCELLDATE", ExportAddress(MATRIXADTSETCELLDATE), "holld"},
        {1031, "MATRIXADTSETCELLTIME", ExportAddress(MATRIXADTSETCELLTIME), "holld"},
        {1032, "MATRIXADTSETCELLDATETIME", ExportAddress(MATRIXADTSETCELLDATETIME), "holld"},
        {1033, "MATRIXADTGETCELLASSTRING", ExportAddress(MATRIXADTGETCELLASSTRING), "hollSL"},
        {1034, "MATRIXADTGETCELLASLONG", ExportAddress(MATRIXADTGETCELLASLONG), "hollLL"},
        {1035, "MATRIXADTGETCELLASDOUBLE", ExportAddress(MATRIXADTGETCELLASDOUBLE), "hollDL"},
        {1036, "MATRIXADTGETCELLASDATE", ExportAddress(MATRIXADTGETCELLASDATE), "hollDL"},
        {1037, "MATRIXADTGETCELLASTIME", ExportAddress(MATRIXADTGETCELLASTIME), "hollDL"},
        {1038, "MATRIXADTGETCELLASDATETIME", ExportAddress(MATRIXADTGETCELLASDATETIME), "hollDL"},
        {1039, "MATRIXADTCREATE", ExportAddress(MATRIXADTCREATE)},
        {1040, "MATRIXADTDESTROY", ExportAddress(MATRIXADTDESTROY)},
        {1041, "MATRIXADTEXPUNGE", ExportAddress(MATRIXADTEXPUNGE), "ho"},
        {1042, "MATRIXADTDETACH", ExportAddress(MATRIXADTDETACH), "ho"},
        {1043, "MATEXECQUERY", ExportAddress(MATEXECQUERY), "holl"},
        {1044, "ANYMATEXECQUERY", ExportAddress(ANYMATEXECQUERY)},
        {1045, "MATEXECBROWSE", ExportAddress(MATEXECBROWSE), "hols"},
        {1046, "ANYMATEXECBROWSE", ExportAddress(ANYMATEXECBROWSE)},
        {1047, "MATEXECSQL", ExportAddress(MATEXECSQL), "hols"},
        {1048, "ANYMATEXECSQL", ExportAddress(ANYMATEXECSQL)},
        {1049, "MATRIXADTXFERCELL", ExportAddress(MATRIXADTXFERCELL), "holllll"},
        {903, "SCREENMENUNEXTID", ExportAddress(SCREENMENUNEXTID), "hoh"},
        {910, "SCREENADTOBJECTCLASS", ExportAddress(SCREENADTOBJECTCLASS), "sos"},
        {911, "SCREENMENUINSERT", ExportAddress(SCREENMENUINSERT), "hohhsh"},
        {912, "SCREENMENUDELETE", ExportAddress(SCREENMENUDELETE), "hoh"},
        {913, "SCREENMENUGETLEVEL", ExportAddress(SCREENMENUGETLEVEL), "hoh"},
        {914, "SCREENMENUGETENABLED", ExportAddress(SCREENMENUGETENABLED), "hoh"},
        {915, "SCREENMENUGETCHECKED", ExportAddress(SCREENMENUGETCHECKED), "hoh"},
        {916, "SCREENMENUSETENABLED", ExportAddress(SCREENMENUSETENABLED), "hohh"},
        {917, "SCREENMENUSETCHECKED", ExportAddress(SCREENMENUSETCHECKED), "hohh"},
        {918, "SCREENMENUGETTEXT", ExportAddress(SCREENMENUGETTEXT), "soh"},
        {919, "SCREENMENUSETTEXT", ExportAddress(SCREENMENUSETTEXT), "hohs"},
        {920, "SCREENMENUGETACCELID", ExportAddress(SCREENMENUGETACCELID), "hoh"},
        {921, "SCREENMENUSETACCELID", ExportAddress(SCREENMENUSETACCELID), "hohh"},
        {922, "SCREENADTNEXTLINK", ExportAddress(SCREENADTNEXTLINK), "sos"},
        {923, "SCREENADTSETSELECTSTATE", ExportAddress(SCREENADTSETSELECTSTATE), "hosh"},
        {924, "SCREENADTGETSELECTSTATE", ExportAddress(SCREENADTGETSELECTSTATE), "hos"},
        {925, "SCREENADTFINDMOSTSELECTED", ExportAddress(SCREENADTFINDMOSTSELECTED), "so"},
        {926, "SCREENADTGETACTIVECONTROL", ExportAddress(SCREENADTGETACTIVECONTROL), "so"},
        {927, "SCREENADTFINDSELECTED", ExportAddress(SCREENADTFINDSELECTED), "sosh"},
        {928, "SCREENADTFINDOBJECT", ExportAddress(SCREENADTFINDOBJECT), "sosh"},
        {929, "SCREENMENUFINDID", ExportAddress(SCREENMENUFINDID), "hohhh"},
        {331, "OBJADTFINDLINK", ExportAddress(OBJADTFINDLINK), "soshh"},
        {801, "LINKADTSETBEHAVIOR", ExportAddress(LINKADTSETBEHAVIOR), "hos"},
        MEROK_QUERY_DEFINITION_EXPORTS
        {321, "QLCLP_COPY", ExportAddress(QLCLP_COPY), "hoh"},
        {322, "QLCLP_PASTE", ExportAddress(QLCLP_PASTE), "hoh"},
        {1600, "QLCLP_EMPTY", ExportAddress(QLCLP_EMPTY), "ho"},
        {1601, "QLCLP_FORMATAVAILABLE", ExportAddress(QLCLP_FORMATAVAILABLE), "hoh"},
        {1500, "OLEADTEDIT", ExportAddress(OLEADTEDIT), "hoh"},
        {1501, "OLEADTINSERTOBJECT", ExportAddress(OLEADTINSERTOBJECT), "ho"},
        {1502, "OLEADTCREATENEWLINK", ExportAddress(OLEADTCREATENEWLINK), "ho"},
        {1503, "OLEADTUPDATEOBJECT", ExportAddress(OLEADTUPDATEOBJECT), "ho"},
        {1550, "CHTADTDRAWCHART", ExportAddress(CHTADTDRAWCHART), "ho"},
        {1551, "CHTADTSETCOLUSAGE", ExportAddress(CHTADTSETCOLUSAGE), "hohh"},
        {1552, "CHTADTGETCOLUSAGE", ExportAddress(CHTADTGETCOLUSAGE), "hoh"},
        {1553, "CHTADTEDITCHART", ExportAddress(CHTADTEDITCHART), "ho"},
        {1554, "CHTADTPRINTCHART", ExportAddress(CHTADTPRINTCHART), "ho"},
        {1300, "QLADTPREFIXFORTYPE", ExportAddress(QLADTPREFIXFORTYPE)},
        {1301, "QLNAMEEXTRACT", ExportAddress(QLNAMEEXTRACT)},
        {1401, "GROUPADTFINDOBJECT", ExportAddress(GROUPADTFINDOBJECT), "sosh"},
        {1700, "QLRGB", ExportAddress(QLRGB), "lhhh"},
        {1701, "QLWINHELP", ExportAddress(QLWINHELP), "hshsl"},
        {1702, "QLCOLORSELECT", ExportAddress(QLCOLORSELECT), "ll"},
        {1703, "QLPLAYSOUND", ExportAddress(QLPLAYSOUND), "hs"},
        {1800, "ADTDUMPTABLES", ExportAddress(ADTDUMPTABLES)},
        // The data class keeps its rows beside its declarations.
        MEROK_DATA_CLASS_EXPORTS
    };
    // Joins the module name to the table. The count comes from std::size, so a row added above, or
    // inside one of the row macros, is included without another edit. It is the number of rows and
    // not the highest ordinal: the rows written out above jump from 4 to 7 and run up to 1800, so
    // an ordinal cannot serve as an index into the array. The table is declared first and is
    // static too, which lets this object refer to it for as long as the program runs.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLADT", kExports,
                                                             std::size(kExports)};
    // The address of a function-local static may be handed out because the object lives until the
    // program ends; a plain local would be gone on return. Repeated calls answer the same pointer,
    // the first call sets the objects up, and C++ guarantees that this happens once even when
    // threads call together. The caller gets a pointer to const and owns nothing, so it must
    // neither change nor free it. The function sits inside the extern "C" block, so it can be
    // found under its undecorated name.
    return &kDefinition;
}

}  // extern "C"
