// Application files made for the manager's tests: a header and one empty screen per name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outside/qrlappl/application_file.h"
#include "qrlhost/container.h"

namespace merok::manager {

// Returns void because the ASSERT macros need it: a failed one leaves this function, but the
// calling test goes on unless it checks for the failure itself. An existing name may serve as
// title and screen name alike, as nothing here compares them.
inline void WriteApplicationFile(const std::string& path, const std::string& title,
                                 const std::vector<std::string>& screens, std::uint16_t locked = 0,
                                 const std::string& description = {}) {
    qrlappl::ApplicationImage image;
    image.data.title = title;
    image.data.description = description;
    // The first name becomes the main screen; with no screens it stays empty.
    image.data.main_screen = screens.empty() ? "" : screens.front();
    image.data.locked = locked;
    for (const std::string& name : screens) {
        qrlappl::ScreenImage screen;
        screen.name = name;
        screen.title = name;
        image.screens.push_back(screen);
    }
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr) << path;
    ASSERT_TRUE(qrlappl::WriteApplication(c, image));
    CONTAINERCLOSE(c, 0);
}

}  // namespace merok::manager
