# The files served under the asset origin, in the order of the embedded table.
set(verdanta_page_files index.html app.js style.css offline.html offline.js icon.png)
# The scripts whose digests the content policy lists.
set(verdanta_page_scripts app.js offline.js)
