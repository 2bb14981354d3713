// The pictures of the contact list: a group node's closed and open image per service (the
// program's bitmaps 280 to 295) and the status icons by program icon number.
#pragma once

#include <QIcon>
#include <array>
#include <cstdint>

namespace quillo::ui {

// Index 0..15 of a service's closed group image; the open image is the next index. AOL and any
// unknown service share the first pair.
int ClosedGroupImage(int32_t service);

class ListImages {
  public:
    // A group image by its index 0..15.
    const QIcon& GroupImage(int index);
    // A status icon by its program icon number (230..276); a null icon for other numbers.
    const QIcon& StatusIcon(int icon);

  private:
    static constexpr int kGroupImages = 16;
    static constexpr int kFirstIcon = 230;
    static constexpr int kIcons = 276 - 230 + 1;

    std::array<QIcon, kGroupImages> groups_;
    std::array<QIcon, kIcons> icons_;
    QIcon none_;
};

}  // namespace quillo::ui
