#pragma once
#include "platform/user/user_types.h"
namespace merok::user {
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
}
