// The Store port's glue: localStorage behind four functions (see web/store.cpp).
// Any exception (no storage, quota exceeded, access denied) becomes a failure result.
// Texts travel through $zlText (web/dom.js), the page's one helper for texts in both directions.
mergeInto(LibraryManager.library, {
  $zlStore__deps: ['$zlText'],
  $zlStore: {
    // Hands a text to the game: writes its buffer and byte length through the two out-pointers.
    give: function (text, textPtr, lengthPtr) {
      var given = zlText.give(text);
      HEAP32[textPtr >> 2] = given[0];
      HEAP32[lengthPtr >> 2] = given[1];
    },
  },

  zl_store_get__deps: ['$zlStore', '$zlText'],
  zl_store_get: function (key, keyLength, textPtr, lengthPtr) {
    var value;
    try {
      value = window.localStorage.getItem(zlText.read(key, keyLength));
    } catch (e) {
      return -1;
    }
    if (value === null) return 0;
    zlStore.give(value, textPtr, lengthPtr);
    return 1;
  },

  zl_store_set__deps: ['$zlText'],
  zl_store_set: function (key, keyLength, text, textLength) {
    try {
      window.localStorage.setItem(zlText.read(key, keyLength), zlText.read(text, textLength));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zl_store_remove__deps: ['$zlText'],
  zl_store_remove: function (key, keyLength) {
    try {
      window.localStorage.removeItem(zlText.read(key, keyLength));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zl_store_keys__deps: ['$zlStore', '$zlText'],
  zl_store_keys: function (textPtr, lengthPtr) {
    var keys = [];
    try {
      var storage = window.localStorage;
      for (var i = 0; i < storage.length; i++) keys.push(storage.key(i));
    } catch (e) {
      return 0;
    }
    zlStore.give(zlText.json(keys), textPtr, lengthPtr);
    return 1;
  },
});
