#pragma once
// Becoming the unprivileged user nobody, in a forked child of a test that runs as root: the
// only way to see what a user without rights on a device is told.

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

struct UserIds {
    uid_t uid;
    gid_t gid;
};

// Looked up before the fork: the child of a test with threads calls only system calls.
inline UserIds NobodyIds() {
    const passwd* nobody = getpwnam("nobody");
    return nobody ? UserIds{nobody->pw_uid, nobody->pw_gid} : UserIds{65534, 65534};
}

// True when the process now runs as `ids` with no supplementary groups.
inline bool BecomeUser(const UserIds& ids) {
    return setgroups(0, nullptr) == 0 && setresgid(ids.gid, ids.gid, ids.gid) == 0 &&
           setresuid(ids.uid, ids.uid, ids.uid) == 0;
}
