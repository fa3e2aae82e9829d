package com.morvelquandis.tarvintel.agent;

/** One package read with its requested permissions. */
final class PackageDetails {
    final String versionName;
    final int versionCode;
    /** -1 when the package has no application information. */
    final int uid;
    /** Null when the package requests none. */
    final String[] requestedPermissions;

    PackageDetails(String versionName, int versionCode, int uid, String[] requestedPermissions) {
        this.versionName = versionName;
        this.versionCode = versionCode;
        this.uid = uid;
        this.requestedPermissions = requestedPermissions;
    }
}
