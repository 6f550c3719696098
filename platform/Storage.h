// The data folder: a named-record store and plain files, both crash-safe on
// write (new file, flush, rename over the old one).
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace plat {

class Files {
public:
    explicit Files(std::string dataDir, std::function<void(const std::string&)> log);
    const std::string& dataDir() const { return dir_; }
    std::string path(const std::string& name) const;  // dataDir + "/" + name
    // False with `error` set to the platform's reason ("No such file or
    // directory").
    bool readText(const std::string& name, std::string& out, std::string& error) const;
    bool writeText(const std::string& name, const std::string& content, std::string& error) const;
    bool exists(const std::string& name) const;
    // Renames a damaged file aside (name + ".damaged-N"), gives the new name.
    std::string moveAside(const std::string& name) const;
    // Removes the temporary files that saves cut short left behind (of `name`
    // only, or of every file when empty), those not newer than the file they
    // were to replace. Runs when the folder is opened and after every save.
    void removeLeftovers(const std::string& name) const;
    // Runs after every change that has reached the data folder (a file written
    // whole, a file moved aside): where the folder is a copy of the browser's
    // storage, this writes it back.
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    std::string dir_;
    std::function<void(const std::string&)> log_;
    std::function<void()> onChange_;
};

// A named record kept as a JSON file. Numbers come back exactly: integers as
// 64-bit integers, other numbers as doubles in shortest round-trip form.
class Store {
public:
    explicit Store(Files& files, std::function<void(const std::string&)> log);
    // The stored record, or an empty object when it was never saved. A file
    // that cannot be read as a JSON object is moved aside with a console line
    // and an empty object is returned.
    nlohmann::json load(const std::string& name);
    bool save(const std::string& name, const nlohmann::json& record);

private:
    Files& files_;
    std::function<void(const std::string&)> log_;
};

}  // namespace plat
