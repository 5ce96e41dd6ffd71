#pragma once
// A form as the program's main window sets itself up: its layout's outer geometry, then the
// storage and the placement component, which attach themselves.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "desktop/window_frame.h"
#include "placement/form_placement.h"

class PlacementTestForm : public QWidget {
public:
    // Failures are collected in `errors` as "section: message".
    PlacementTestForm(const std::string& iniFile, std::vector<std::string>* errors) {
        SetOuterGeometry(this, QRect(194, 112, 574, 316));
        const auto reporter = [errors](const char* section) {
            return [errors, section](const std::exception& e) {
                errors->push_back(std::string(section) + ": " + e.what());
            };
        };
        storage_ = std::make_unique<TFormStorage>(this, iniFile, "Tintorel.ini", "other",
                                                  reporter("other"));
        placement_ = std::make_unique<TFormPlacement>(this, iniFile, "Tintorel.ini", "Placement",
                                                      reporter("Placement"));
    }
    ~PlacementTestForm() override { hide(); }
    PlacementTestForm(const PlacementTestForm&) = delete;
    PlacementTestForm& operator=(const PlacementTestForm&) = delete;

    TFormStorage& Storage() { return *storage_; }
    TFormPlacement& Placement() { return *placement_; }

private:
    std::unique_ptr<TFormStorage> storage_;
    std::unique_ptr<TFormPlacement> placement_;  // after storage_: it goes first
};
